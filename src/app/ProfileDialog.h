// The profile dialog "Einstellung": the altitude levels of a synthetic profile
// track. Created anew for every profile load, so it always opens with the
// default levels. "OK" applies the list as it then stands; "Abbrechen", Escape
// and closing the window leave the track as it was.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

class TfoEllSet : public QDialog {
    Q_OBJECT
public:
    explicit TfoEllSet(QWidget* parent = nullptr);

    QListWidget* ListBox1;
    QLineEdit* Edit1;
    QPushButton* Button1;  // "Löschen"
    QPushButton* Button2;  // "Leeren"
    QPushButton* Button3;  // "Einfügen"
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;  // "Abbrechen"

    // The levels "Einfügen" takes, in metres: from sea level to above any mountain.
    static constexpr int kLowestLevel = 0;
    static constexpr int kHighestLevel = 9000;

    // How a level that is refused is reported; a message box unless set.
    std::function<void(const QString&)> ShowError;

    void Button1Click();
    void Button2Click();
    void Button3Click();

    // The entries of ListBox1, top to bottom.
    std::vector<std::string> Levels() const;

    // Why "Einfügen" refuses a text, in German; empty for a level it takes.
    static QString LevelError(const QString& text);
};
