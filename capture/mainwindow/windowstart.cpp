/*
 * Start-up helpers for the main window: which language-menu items show, the colour-depth check
 * kept in the settings, the studio address for EXIF and the picture for an empty photo view. The
 * settings functions read and write TMainSettings themselves, so each call can change the stored
 * values, and texts go through LangText so a language file can replace the defaults.
 */
#include "capture/mainwindow/windowstart.h"

#include "capture/datamodule/settingsfile.h"
#include "common/langfile.h"
#include "platform/messages.h"

namespace vimago {

const char* const kColorDepthText =
    "UWAGA! Dla osiągnięcia najlepszego możliwego odwzorowania kolorów zdjęcia zaleca się "
    "ustawienie głębi koloru 32 bit, o ile karta graficzna posiada taką możliwość";
const char* const kAddressInExifText = "Dane teleadresowe do EXIF";
const char* const kInsertCompanyAddressText = "Wprowadź dane teleadresowe Zakładu Fotogr.";
const char* const kAddressDataChangeText =
    "Dane będzie można zmienić w dowolnym momencie na formatce ustawień.";
const char* const kAddressMaxLengthText = "Maksymalna długość tekstu to 119 znaków";

LanguageMenuState LanguageMenu(const QString& languageFile, const QString& langs)
{
    // A language shows when its file is the one in use or when langs contains its marker anywhere
    // in the text.
    auto shows = [&](const char* file, const char* marker) {
        return languageFile == QLatin1String(file) || langs.contains(QLatin1String(marker));
    };
    LanguageMenuState state;
    state.polish = shows("Polish.ini", "_PL");
    state.french = shows("French.ini", "_FR");
    state.english = shows("English.ini", "_EN");
    state.dutch = shows("Dutch.ini", "_NL");
    // This counts characters, not markers: "_PL" alone (3) hides the button, "_PL_EN" (6) shows
    // it.
    state.button = langs.size() > 3;
    return state;
}

int BitsPerPixelOfDepth(int depth)
{
    // Only 24 is mapped: 24 gives 32, while 16 and 32 stay as they are.
    return depth == 24 ? 32 : depth;
}

bool ColorDepthNeedsWarning(TMainSettings& settings, int depth)
{
    const QString key = QStringLiteral("ColorDepth");
    const QString stored = settings.ReadSettingText(key, QStringLiteral("0"), true);
    const QString seen = QString::number(depth);
    // An unchanged depth writes nothing and warns not, so each change warns once.
    if (seen == stored)
        return false;
    settings.WriteSettingText(key, seen);
    // Example: stored "32" and depth 16 writes "16" and returns true; stored "16" and depth 32
    // writes "32" and returns false.
    return depth < 32;
}

QString AskStudioAddress(TMainSettings& settings)
{
    const QString key = QStringLiteral("DaneTeleAdresowe");
    QString address = settings.ReadSettingText(key, QString(), false);
    if (address.isEmpty()) {
        const QString prompt =
            LangText(QString::fromUtf8(kInsertCompanyAddressText),
                     QStringLiteral("sInsertCompanyAddress")) +
            QLatin1Char(' ') +
            LangText(QString::fromUtf8(kAddressDataChangeText),
                     QStringLiteral("sAddressDataChange")) +
            QLatin1Char(' ') +
            LangText(QString::fromUtf8(kAddressMaxLengthText), QStringLiteral("sAddresMaxLengh"));
        const auto answer = messages().input(
            LangText(QString::fromUtf8(kAddressInExifText), QStringLiteral("sAddressInExif")),
            prompt, QString(), false);
        // Cancel gives an empty address; a longer answer is cut to kStudioAddressMax characters.
        address = answer ? answer->left(kStudioAddressMax) : QString();
    }
    settings.StudioAddress = address;
    settings.WriteSettingText(key, address);
    return address;
}

QImage BlankPhoto(int width, int height)
{
    QImage blank(width, height, QImage::Format_BGR888);
    blank.fill(Qt::white);
    return blank;
}

}  // namespace vimago
