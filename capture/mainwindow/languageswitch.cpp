/*
 * Keeps the name of the language file in use for the whole program, the table of the four shipped
 * languages, and the rules for the printouts file, the lens captions and the photo-size text.
 * TLanguageSwitch::SetLanguage uses all of these in one pass. It first notes which status text was
 * showing, then stores or reads the "Language" setting and applies Qt's texts and the language
 * file to the windows. It then rebuilds the lens captions, sets the button caption and printouts
 * path, shows the noted status text again in the new language, and reloads the printouts.
 */
#include "capture/mainwindow/languageswitch.h"

#include "capture/mainwindow/photosources.h"
#include "common/langfile.h"
#include "common/qttexts.h"
#include "platform/programfolder.h"

#include <QDir>

namespace vimago {
namespace {

// A function-local static, so the name exists on its first use whatever the order of static
// initialisation; LanguageFileName and SetLanguageFileName share it.
QString& currentLanguageName()
{
    static QString name;
    return name;
}

const QString kNoPhotoDefault = QStringLiteral("Brak zdjęcia");
const QString kNoPhotoKey = QStringLiteral("sNoPhoto");

// Built again on each call, so it can differ before and after a switch; SetLanguage compares it
// before switching for that reason.
QString noPhotoText()
{
    return LangText(kNoPhotoDefault, kNoPhotoKey);
}

}  // namespace

// Appended as the second line of the nearer button's caption; kFartherArrows becomes the first
// line of the farther one.
const char* const kNearerArrows = "<<<|<<| < ";
const char* const kFartherArrows = " > |>>|>>>";

QString LanguageFileName()
{
    return currentLanguageName();
}

void SetLanguageFileName(const QString& fileName)
{
    currentLanguageName() = fileName;
}

// Built once and never changed, so pointers into it stay valid for the program's life. Index 0 is
// Polish, the only entry whose printouts file may come from the "PrintXMLName" setting.
const std::array<TLanguage, 4>& Languages()
{
    static const std::array<TLanguage, 4> languages{{
        {"Polish.ini", "PL", "_PL", "PLPolski1", "PL - Polski", "VimagoPrintoutsPL.xml"},
        {"French.ini", "FR", "_FR", "FRFranais1", "FR - Français", "VimagoPrintoutsFR.xml"},
        {"English.ini", "EN", "_EN", "ENEnglish1", "EN - English", "VimagoPrintoutsEN.xml"},
        {"Dutch.ini", "NL", "_NL", "NLNederlands1", "NL - Nederlands", "VimagoPrintoutsNL.xml"},
    }};
    return languages;
}

// Compares the whole name, case-sensitively, so "polish.ini" finds nothing.
const TLanguage* FindLanguage(const QString& fileName)
{
    for (const TLanguage& language : Languages()) {
        if (fileName == QLatin1String(language.fileName))
            return &language;
    }
    return nullptr;
}

QString PrintoutsFileFor(const QString& languageFile, const QString& printXmlName)
{
    const TLanguage* language = FindLanguage(languageFile);
    // An unknown language gives an empty name, and SetLanguage then leaves the printouts path as
    // it was.
    if (!language)
        return QString();
    // The setting names a file of the program folder; a path elsewhere is not taken from it.
    if (language == &Languages()[0] && isBareFileName(printXmlName))
        return printXmlName;
    return QString::fromLatin1(language->printoutsFile);
}

// Keeps only the first line, so applying it again does not stack arrow lines: "Word\nold" becomes
// "Word\n<<<|<<| < ".
QString NearerLensCaption(const QString& caption)
{
    return caption.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n') +
           QLatin1String(kNearerArrows);
}

// Keeps only the last line and puts the arrows above it, the mirror of NearerLensCaption.
QString FartherLensCaption(const QString& caption)
{
    return QLatin1String(kFartherArrows) + QLatin1Char('\n') +
           caption.section(QLatin1Char('\n'), -1, -1);
}

QString PhotoSizeText(const QSize& size)
{
    return LangText(QStringLiteral("Zdjęcie"), QStringLiteral("sPhotoSpace")) +
           QLatin1Char(' ') + QString::number(size.width()) + QLatin1Char('x') +
           QString::number(size.height()) + QLatin1Char(' ') +
           LangText(QStringLiteral("pikseli"), QStringLiteral("sPixels"));
}

void TLanguageSwitch::SetLanguage(const QString& fileName)
{
    // Read before the new file replaces the texts of the language still in force.
    const bool showedNoPhoto = m_window.StatusText() == noPhotoText();
    // A photo from a file or a sample shows its size too, though no camera photo is there.
    const bool showedPhotoSize = m_window.StatusText() == PhotoSizeText(m_window.PhotoSize());
    // When several source texts match, the last match wins; it stays null when none matches.
    const TSourceStatusText* showedSource = nullptr;
    for (const TSourceStatusText& text : SourceStatusTexts()) {
        if (m_window.StatusText() == LangTextOf(text))
            showedSource = &text;
    }

    if (!fileName.isEmpty()) {
        m_languageFile = fileName;
        m_window.WriteSettingText(QStringLiteral("Language"), fileName);
    } else {
        // Reads the setting without writing it back. An empty stored value leaves no language
        // found, so the button caption and printouts path stay unchanged.
        m_languageFile = m_window.ReadSettingText(QStringLiteral("Language"), QString(), false);
    }

    // Set before the windows are translated, so windows opened later open the same file.
    SetLanguageFileName(m_languageFile);
    // Qt's own texts first, so that the windows' texts are the language file's.
    UseQtTexts(LanguageOfFile(m_languageFile));
    // When the file cannot be opened the windows keep their texts, but the captions, printouts and
    // status are still redone.
    if (const LanguageFilePtr file = OpenLanguageFile(m_languageFile))
        TranslateForms(m_window.TranslatedWindows(), file);

    m_window.SetLensCaption(true, NearerLensCaption(m_window.LensCaption(true)));
    m_window.SetLensCaption(false, FartherLensCaption(m_window.LensCaption(false)));

    if (const TLanguage* language = FindLanguage(m_languageFile)) {
        m_window.SetLanguageButtonCaption(QString::fromLatin1(language->caption));
        // Only Polish passes the setting on, with its own file as the default; the other languages
        // pass an empty name, which PrintoutsFileFor ignores.
        const QString printXmlName =
            language == &Languages()[0]
                ? m_window.ReadSettingText(QStringLiteral("PrintXMLName"),
                                           QString::fromLatin1(language->printoutsFile), false)
                : QString();
        const QString file = PrintoutsFileFor(m_languageFile, printXmlName);
        m_window.SetPrintoutsFile(QDir(programFolder()).filePath(file));
    }

    // The order gives precedence: the no-photo text first, then the size when a photo was received
    // or the size was showing, then a source text. Any other status stays as it was.
    if (showedNoPhoto)
        m_window.SetStatusText(noPhotoText());
    else if (m_window.PhotoReceived() || showedPhotoSize)
        m_window.SetStatusText(PhotoSizeText(m_window.PhotoSize()));
    else if (showedSource)
        m_window.SetStatusText(LangTextOf(*showedSource));

    // Runs after the printouts path is set, so the list is filled from the new language's file.
    m_window.LoadPrintouts();
    m_window.ClearConnectButtonCaption();
}

void TLanguageSwitch::MenuItemChosen(const QString& menuItem)
{
    // A name matching no item does nothing.
    for (const TLanguage& language : Languages()) {
        if (menuItem == QLatin1String(language.menuItem)) {
            SetLanguage(QString::fromLatin1(language.fileName));
            return;
        }
    }
}

}  // namespace vimago
