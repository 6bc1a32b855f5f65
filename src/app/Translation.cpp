/*
 * Loads the German catalogue of Qt's own texts from the first folder that has it and installs it
 * in the application, which owns the translator.
 */
#include "app/Translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QStringList QtTranslationFolders() {
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/translations"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

bool InstallQtGerman(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    for (const QString& folder : QtTranslationFolders()) {
        if (translator->load(QStringLiteral("qtbase_de"), folder))
            return QCoreApplication::installTranslator(translator);
    }
    // Nothing was loaded, so it need not wait for the application's end.
    delete translator;
    return false;
}
