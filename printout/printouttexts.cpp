/*
 * Holds the printout texts in three languages and maps them to and from the engine's codes.
 * printoutTexts picks one table for writing and showing, falling back to English. The FromText
 * lookups instead scan every table, so a list value written in any language is understood.
 * printoutCheckText turns a check reason into a message through MiscText, with one key and one
 * Polish text per reason, kept in enum order.
 */
#include "printout/printouttexts.h"

#include "common/langfile.h"

#include <array>
#include <iterator>

namespace vimago {

namespace {

// The initialization is positional, so each table must list its texts in the order of the
// PrintoutTexts fields, or a label lands in the wrong field.
const PrintoutTexts kEnglish{
    QStringLiteral("Printer"),
    QStringLiteral("BMP image"),
    QStringLiteral("JPEG image"),
    QStringLiteral("TIFF image"),
    QStringLiteral("JPEG photo with Exif"),
    QStringLiteral("Rotate left"),
    QStringLiteral("Rotate right"),
    QStringLiteral("Don't show"),
    QStringLiteral("Photo height [pixels]"),
    QStringLiteral("Photo width [pixels]"),
    QStringLiteral("Background requirement"),
    QStringLiteral("XML File was upgraded to version "),
    QStringLiteral("Warning! Photo out of margins!"),
    QStringLiteral("Vimago, VuvuviZedavado, Studio Street 1, 00-001 Photo Town"),
};

const PrintoutTexts kFrench{
    QStringLiteral("Imprimante"),
    QStringLiteral("Fichier BMP"),
    QStringLiteral("Fichier JPEG"),
    QStringLiteral("Fichier TIFF"),
    QStringLiteral("Photo JPEG avec Exif"),
    QStringLiteral("Pivoter a gauche"),
    QStringLiteral("Pivoter a droite"),
    QStringLiteral("Ne pas montrer"),
    QStringLiteral("Hauteur de la photo [pixels]"),
    QStringLiteral("Largeur de la photo [pixels]"),
    QStringLiteral("Fond requis"),
    QStringLiteral("Fichier XML a été mis a jour vers version "),
    QStringLiteral("Attention! Photo en dehors des marges!"),
    QStringLiteral("Vimago, VuvuviZedavado, Studio Street 1, 00-001 Photo Town"),
};

const PrintoutTexts kPolish{
    QStringLiteral("Drukarka"),
    QStringLiteral("Plik BMP"),
    QStringLiteral("Plik JPEG"),
    QStringLiteral("Plik TIFF"),
    QStringLiteral("Zdjęcie JPEG z Exif"),
    QStringLiteral("Obrót w lewo"),
    QStringLiteral("Obrót w prawo"),
    QStringLiteral("Nie pokazuj"),
    QStringLiteral("Wysokość zdjęcia [piksele]"),
    QStringLiteral("Szerokość zdjęcia [piksele]"),
    QStringLiteral("Wymagane tło"),
    QStringLiteral("Plik XML został aktualizowany do wersji "),
    QStringLiteral("Uwaga zestaw zdjęć wykracza szerokością poza założone marginesy!"),
    QStringLiteral("Vimago, VuvuviZedavado, ul. Studyjna 1, 00-001 Fotowo"),
};

// This is the scan order for the lookups below; the first table holding an equal text decides.
const std::array<const PrintoutTexts*, 3> kAll{&kEnglish, &kFrench, &kPolish};

}  // namespace

const PrintoutTexts& printoutTexts(Edition edition)
{
    // Capture and English, and any value not listed, fall through to the English table.
    switch (edition) {
    case Edition::French:
        return kFrench;
    case Edition::Polish:
        return kPolish;
    case Edition::Capture:
    case Edition::English:
        break;
    }
    return kEnglish;
}

QString printoutCheckText(PrintoutCheck check)
{
    struct Text {
        const char* key;
        const char* polish;
    };
    // Entries are indexed by the enum value, so they must stay in PrintoutCheck's order. The keys
    // do not always repeat the enumerator names: HorizontalGap uses the XGap key.
    static const Text kTexts[] = {
        {"PrintoutPhotoWidthOutOfRange",
         "Szerokość zdjęcia w szablonie wydruku (%1 mm) jest poza dopuszczalnym zakresem."},
        {"PrintoutPhotoHeightOutOfRange",
         "Wysokość zdjęcia w szablonie wydruku (%1 mm) jest poza dopuszczalnym zakresem."},
        {"PrintoutPageWidthOutOfRange",
         "Szerokość strony w szablonie wydruku (%1 mm) jest poza dopuszczalnym zakresem."},
        {"PrintoutPageHeightOutOfRange",
         "Wysokość strony w szablonie wydruku (%1 mm) jest poza dopuszczalnym zakresem."},
        {"PrintoutMarginOutOfRange",
         "Margines w szablonie wydruku (%1 mm) jest poza dopuszczalnym zakresem."},
        {"PrintoutXGapOutOfRange",
         "Odstęp poziomy w szablonie wydruku (%1 mm) jest poza dopuszczalnym zakresem."},
        {"PrintoutYGapOutOfRange",
         "Odstęp pionowy w szablonie wydruku (%1 mm) jest poza dopuszczalnym zakresem."},
        {"PrintoutGridOutOfRange", "Siatka %1 x %2 zdjęć jest poza dopuszczalnym zakresem."},
        {"PrintoutDpiOutOfRange", "Rozdzielczość %1 dpi jest poza dopuszczalnym zakresem."},
        {"PrintoutNotADecimal", "'%1' nie jest poprawną liczbą dziesiętną"},
        {"PrintoutNoPixelSize", "Szablon wydruku nie podaje wymiarów zdjęcia w pikselach (%1 x %2)."},
        {"PrintoutPhotoPixelsOutOfRange",
         "Zdjęcie o wymiarach %1 x %2 pikseli jest poza dopuszczalnym zakresem."},
        {"PrintoutPagePixelsOutOfRange",
         "Strona o wymiarach %1 x %2 pikseli jest poza dopuszczalnym zakresem."},
        {"PrintoutCellPixelsOutOfRange",
         "Pole zdjęcia o wymiarach %1 x %2 pikseli jest poza dopuszczalnym zakresem."},
        {"PrintoutCutPixelsOutOfRange",
         "Przycięte zdjęcie o wymiarach %1 x %2 pikseli jest poza dopuszczalnym zakresem."},
        {"PrintoutTurnedPixelsOutOfRange",
         "Obrócone zdjęcie o wymiarach %1 x %2 pikseli jest poza dopuszczalnym zakresem."},
        {"PrintoutNoMemory", "Za mało pamięci na obraz o wymiarach %1 x %2 pikseli."},
    };
    // NoMemory is the last enumerator, so this checks that the table has one entry per reason.
    static_assert(std::size(kTexts) == std::size_t(PrintoutCheck::NoMemory) + 1);
    const Text& t = kTexts[std::size_t(check)];
    // The key and the Polish text go to MiscText; callers fill the %1 and %2 placeholders with
    // arg().
    return MiscText(QString::fromUtf8(t.polish), QLatin1String(t.key));
}

int printDestFromText(const QString& value)
{
    // The comparison is exact, untrimmed and case-sensitive, and unknown or empty text gives 0,
    // the printer. For example, "Plik TIFF" matches in the Polish table and gives 3.
    for (const PrintoutTexts* t : kAll) {
        if (value == t->jpegImage)
            return 2;
        if (value == t->tiffImage)
            return 3;
        if (value == t->bmpImage)
            return 1;
        if (value == t->jpegExif)
            return 4;
    }
    return 0;
}

int rotationFromText(const QString& value)
{
    // Text that is neither turn, in any edition, gives 0.
    for (const PrintoutTexts* t : kAll) {
        if (value == t->rotateLeft)
            return 1;
        if (value == t->rotateRight)
            return 2;
    }
    return 0;
}

bool isDontShowText(const QString& value)
{
    // True only for the exact "don't show" text of one of the editions.
    for (const PrintoutTexts* t : kAll) {
        if (value == t->dontShow)
            return true;
    }
    return false;
}

}  // namespace vimago
