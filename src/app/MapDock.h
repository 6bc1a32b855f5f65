// "Karte": the selected training's track beside the chart, on the page the
// map export writes, with a marker at the chart's cursor, the marked range
// drawn thicker, and a click on the track reported as the elapsed time there.
// The web view is made when the dock is first shown, so a window that never
// shows it starts as it would without it; a build without Qt WebEngine shows
// a note and the way to the browser instead.
#pragma once

#include <QDockWidget>
#include <QString>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QPushButton;
class QTemporaryDir;
class QVBoxLayout;
class TMapView;

class TMapDock : public QDockWidget {
    Q_OBJECT
public:
    explicit TMapDock(QWidget* parent = nullptr);
    ~TMapDock() override;

    // Whether this build carries the web view at all.
    static bool Available();

    // Makes the page of the training shown (MapViewPageHTML); an empty text
    // when none is shown. Asked when the dock is in view and its page stale.
    std::function<std::string()> MakePage;
    // The training shown has changed: a new page, now if the dock is in view,
    // else when it comes into view. The cursor and the range are dropped.
    void TrainingChanged();

    // For tests and the window: the view once made (nullptr before), and
    // whether its page has finished loading.
    QWidget* View() const;
    bool PageLoaded() const { return loaded_; }
    // Runs a script on the loaded page and hands its result, as text, to done.
    void RunScript(const QString& script, const std::function<void(const QString&)>& done);

public slots:
    // Elapsed seconds from the training's start; outside the track or not a
    // number, the marker goes.
    void setCursorSeconds(double elapsed);
    // A range from, to in elapsed seconds; from >= to or not numbers clears it.
    void setRange(double from, double to);

signals:
    void trackClicked(double elapsed);
    // The buttons: the page in the desktop's browser, the page saved as a file.
    void browserRequested();
    void saveRequested();
    void pageLoaded(bool ok);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void makeView();
    void loadPage();
    void applyMarks();
    void titleChanged(const QString& title);

    QVBoxLayout* layout_;
    QLabel* note_;
    QPushButton* browserButton_;
    QPushButton* saveButton_;
    std::unique_ptr<TMapView> view_;         // the web view, once made
    std::unique_ptr<QTemporaryDir> folder_;  // where the page lies while it is shown
    bool stale_ = true;
    bool loaded_ = false;
    double cursor_;
    double from_, to_;
    int clicksSeen_ = 0;
};
