// Qt's own texts (dialog buttons, the file dialogs, the overwrite question) in
// German like the rest of the window, whatever the desktop's language.
#pragma once

#include <QStringList>

class QCoreApplication;

// Where the German catalogue of Qt is looked for: inside the macOS bundle first,
// then where Qt keeps its translations.
QStringList QtTranslationFolders();

// Installs qtbase_de into the application; false when no folder holds it, and
// the window then stays with Qt's English texts.
bool InstallQtGerman(QCoreApplication& app);
