// What the window's source files share among themselves.
#pragma once

#include <QApplication>
#include <QString>
#include <string>

namespace form {

inline const QString kCaption = QStringLiteral("Corvela Datenbank Zaredo");

// Every load shows the busy cursor and lets a pending repaint run first.
class TBusyCursor {
public:
    TBusyCursor() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
    }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string ss(const QString& s) { return s.toStdString(); }

}  // namespace form
