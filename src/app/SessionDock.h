// A dock that shows what the trainings of the whole session add up to. It
// reads them again after each load and each change of the settings, but only
// while it is in sight (2,000 trainings' figures take a moment), else when it
// is shown next.
#pragma once

#include <QDockWidget>

class TShownTraining;

class TSessionDock : public QDockWidget {
    Q_OBJECT
public:
    TSessionDock(const QString& title, TShownTraining& shown, QWidget* parent);

    // Reads anew when shown, else when it is shown next.
    void Refresh();

protected:
    virtual void Read() = 0;  // what the dock shows, from shown_'s session

    TShownTraining& shown_;

private:
    bool stale_ = true;
};
