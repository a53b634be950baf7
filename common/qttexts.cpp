/*
 * Maps a language file's base name to a QLocale language, and loads Qt's own qtbase translation
 * for a language. At most one such translator is installed at a time; it and its language are kept
 * in function statics between calls.
 */
#include "common/qttexts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace vimago {

QLocale::Language LanguageOfFile(const QString& fileName)
{
    const QString name = QFileInfo(fileName).completeBaseName();
    // Compares each language's English name with the base name, ignoring case; for example,
    // "dutch.ini" gives base name "dutch", which matches QLocale::Dutch.
    for (int l = QLocale::AnyLanguage + 1; l <= QLocale::LastLanguage; ++l) {
        const auto language = QLocale::Language(l);
        if (QLocale::languageToString(language).compare(name, Qt::CaseInsensitive) == 0)
            return language;
    }
    return QLocale::Polish;
}

void UseQtTexts(QLocale::Language language)
{
    // Owned by the application, so that it goes with it.
    static QPointer<QTranslator> installed;
    static QLocale::Language installedLanguage = QLocale::AnyLanguage;
    // A repeat call for the same language does nothing. The QPointer turns null if the application
    // has already deleted the translator, and then the load runs again.
    if (installed && installedLanguage == language)
        return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        translator = nullptr;
    }
    // The old translator is removed even when the new load failed, which leaves Qt's built-in
    // English texts.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    installed = translator;
    installedLanguage = language;
    if (translator)
        QCoreApplication::installTranslator(translator);
}

}  // namespace vimago
