#pragma once
#include <QImage>
#include <QString>

namespace vimago {

class TMainSettings;

// Polish defaults of the start-up messages (section "Misc" of the language files).
extern const char* const kColorDepthText;
extern const char* const kAddressInExifText;
extern const char* const kInsertCompanyAddressText;
extern const char* const kAddressDataChangeText;
extern const char* const kAddressMaxLengthText;

constexpr int kStudioAddressMax = 119;

// Which items of the language menu show, and whether its button does.
struct LanguageMenuState {
    bool polish = false;
    bool french = false;
    bool english = false;
    bool dutch = false;
    bool button = false;
};
// The language in use always shows; the others when "Langs" names their marker ("_PL" ...).
LanguageMenuState LanguageMenu(const QString& languageFile, const QString& langs);

// Compares the screen depth with "ColorDepth" (writing "0" when missing); a changed depth is
// stored. True when the depth changed to one below 32 bits, which the operator is told.
bool ColorDepthNeedsWarning(TMainSettings& settings, int depth);

// The screen's bits per pixel from its colour depth: a true-colour screen of depth 24 keeps its
// pixels in 32 bits, which is what the stored value and the warning mean.
int BitsPerPixelOfDepth(int depth);

// The studio address for EXIF: the stored one, or asked for (first 119 characters; Cancel
// gives none). Written back either way, so an empty answer asks again at the next start.
QString AskStudioAddress(TMainSettings& settings);

// The picture the photo view holds when there is no photo: white, 24 bits.
QImage BlankPhoto(int width, int height);

}  // namespace vimago
