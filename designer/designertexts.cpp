/*
 * Looks up the designer's user-visible strings by number in one table, which holds the English,
 * French and Polish text of each entry side by side. designerText finds a row by binary search and
 * picks the column for the edition; the English column also serves the capture edition.
 * designerTextIds exposes the numbers in table order through an array built once on first use. The
 * table must stay sorted by ascending number, because both the search and the promise of ascending
 * ids depend on it.
 */
#include "designer/designertexts.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace vimago {

namespace {

// One resource string. The three pointers are UTF-16 literals with static storage, so
// QString::fromUtf16 can read them at any time without copies being kept here.
struct Row {
    int id;
    const char16_t* english;
    const char16_t* french;
    const char16_t* polish;
};

// Kept as the editions have always shown them, slips of spelling included.
const Row kRows[] = {
    {64928, u"Counturs(*.emf;*.wmf)|*.emf;*.wmf|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf",
     u"Contours(*.emf;*.wmf)|*.emf;*.wmf|Fichiers Meta améliorés (*.emf)|*.emf|Fichiers Meta (*.wmf)|*.wmf",
     u"Kontury(*.emf;*.wmf)|*.emf;*.wmf|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf"},
    {64929, u"Choose countur image",
     u"Choisissez contour d’image",
     u"Wskaż plik konturu"},
    {64930, u"Printout template(*.vmgt)|*.vmgt",
     u"Gabarit d’impression(*.vmgt)|*.vmgt",
     u"Szablon wydruku(*.vmgt)|*.vmgt"},
    {64931, u"Choose printout template",
     u"Choisissez le gabarit d’impression",
     u"Wskaż plik szablonu wydruku"},
    {64932, u"Vimago - designing printout templates",
     u"Vimago - Conception de gabarits d’impression",
     u"Vimago - projektowanie i zarządzanie wydrukami"},
    {64933, u"Company VisitCard - NY City 5-th Street 12",
     u"Company VisitCard - NY City 5-th Street 12",
     u"Dane teleadresowe, Zakład \"Vimago\", ul. Fotograficzna 4"},
    {64934, u"Only \"Graphic File\" option is available for current settings",
     u"Seul l’option \"Fichier graphique\" est disponible pour les configurations actuelles",
     u"Dla aktualnych ustawień jest możliwy jedynie zapis zdjecia do pliku."},
    {64935, u"ERROR! Version of XML Config file is newer than program version. Program will close now.",
     u"ERREUR! La version du fichier Config XML est plus récente que la version du programme. Le programme est clôturé.",
     u"BŁĄD!! Wersja pliku konfiguracyjnego jest nowsza niż wersja programu. Program zakończy teraz pracę"},
    {64936, u"Config XML file was upgraded to version ",
     u"Fichier Config XML a été mise à jour vers la version ",
     u"Plik XML został aktualizowany do wersji "},
    {64937, u"ERROR! Version of XML templat file is newer than program version. Can not load template.",
     u"ERREUR! La version du fichier gabarit XML est plus récente que la version du programme. Impossible de charger le gabarit.",
     u"BŁĄD!! Wersja pliku szablonu jest nowsza niż wersja programu. Program nie może załadować szablonu!"},
    {64938, u"From",
     u"De",
     u"Od"},
    {64939, u"To",
     u"A",
     u"Do"},
    {64944, u"WARNING!! Change all templates named \"Printout\" to other unique! Changes not saved!",
     u"ATTENTION!! Changez le nom de tous les gabarits \"Imprimé\" à un nom unique! Changements pas sauvegardés!",
     u"UWAGA!! Przed zapisaniem zmień wszystkie szablony o nazwie \"Wydruk\" na inne unikalne. Zmiany nie zostały zapisane!"},
    {64945, u"WARNING!! Doubled template names! Change template names to unique! Changes not saved!",
     u"ATTENTION!! Double nom de gabarit! Changez le nom de gabarit à un nom unique! Changements pas sauvegardés",
     u"UWAGA!! Powtarzające się nazwy szablonów! Przed zapisaniem zmień nazwy szablonów na unikalne. Zmiany nie zostały zapisane!"},
    {64946, u"Printout",
     u"Imprimé",
     u"Wydruk"},
    {64947, u"Changes!",
     u"Modifications!",
     u"Zmiany!"},
    {64948, u"Read templates",
     u"Lisez les gabarits",
     u"Wczytaj szablony"},
    {64949, u"Save changes",
     u"Sauvegarder modif.",
     u"Zapisz zmiany"},
    {64950, u"New template",
     u"Nouveau gabarit",
     u"Nowy szablon"},
    {64951, u"Delete template",
     u"Effacer gabarit",
     u"Usuń szablon"},
    {64952, u"Test template",
     u"Tester gabarit",
     u"Testuj wydruk"},
    {64953, u"Graphic file",
     u"Fichier graphique",
     u"Plik graficzny"},
    {64954, u"End program",
     u"Clôturer le programme",
     u"Zakończ program"},
    {64955, u"Refresh",
     u"Rafraîchir",
     u"Odśwież"},
    {64956, u"Countur preview",
     u"Aperçu Contour",
     u"Podgląd konturu"},
    {64957, u"Available templates",
     u"Gabarits disponibles",
     u"Dostępne szablony"},
    {64958, u"Refresh automaticly",
     u"Rafraîchissement automat.",
     u"Odświeżaj automatycznie"},
    {64959, u"Don't show warnings",
     u"Masquer les avertissements",
     u"Nie ostrzegaj o błędach"},
    {64967, u"Warning!! Change all templates named \"Printout\" to other unique before saving!",
     u"Attention!! Changez le nom de tous les gabarits \"Imprimé\" à un nom unique avant de sauvegarder!",
     u"UWAGA!! Przed zapisaniem zmień wszystkie szablony o nazwie \"Wydruk\" na inne unikalne."},
    {64968, u"WARNING!! Doubled template names! Change template names to unique before saving!",
     u"ATTENTION!! Double nom de gabarit! Changez les noms du gabarit à un nom unique avant de sauvegarder!",
     u"UWAGA!! Powtarzające się nazwy szablonów! Przed zapisaniem zmień nazwy szablonów na unikalne."},
    {64969, u"Warning!! Change template named \"Printout\" to other unique before saving!",
     u"Attention!! Changez le nom du gabarit \"Imprmé\" à un nom unique avant de sauvegarder!",
     u"UWAGA!! Przed zapisaniem zmień domyślną nazwę szablonu \"Wydruk\" na inną unikalną."},
    {64970, u"Test graphic file have been saved in folder",
     u"Fichier test graphique est sauvegardé dans le dossier",
     u"Testowy plik wynikowy został wygenerowany w katalogu"},
    {64971, u"as",
     u"comme",
     u"pod nazwą"},
    {64972, u"WARNING! Out of margins",
     u"ATTENTION! En dehors des marges",
     u"UWAGA! Przekroczenie marginesów wydruku"},
    {64973, u"Error!! You cannot delete if only one template!",
     u"Erreur!! Vous ne pouvez pas effacer s’il n’y a q’un seul gabarit!",
     u"UWAGA!! Nie można usuwać gdy jest tylko jeden szablon!"},
    {64974, u"Are you sure, that you want to delete current template?",
     u"Etes-vous sûr que vous voulez effacer le gabarit actuel?",
     u"Jesteś pewien, że chcesz skasować aktualny szablon"},
    {64975, u"WARNING! Not saved changes. Are you sure to end program?",
     u"ATTENTION! Changements pas sauvegardés. Etes-vous sûre que vous voulez clôturer le programme?",
     u"Ostatnio dokonane zmiany nie zostały zapisane. Czy jesteś pewien, że chcesz zakończyć pracę programu?"},
    {64976, u"ERROR! The printouts file cannot be read; it is neither shown nor changed.",
     u"ERREUR! Le fichier des gabarits ne peut pas être lu; il n’est ni affiché ni modifié.",
     u"BŁĄD!! Nie można odczytać pliku szablonów wydruków; plik nie zostanie wyświetlony ani zmieniony."},
};

// The numbers are gathered into a static array on the first call. Function-local static
// initialisation happens once even across threads, so the returned pointer stays valid for the
// rest of the program.
const int* ids()
{
    static const auto list = [] {
        // The array length comes from kRows at compile time, so a row added to the table is
        // counted here without a further edit.
        std::array<int, std::size(kRows)> a{};
        for (std::size_t i = 0; i < std::size(kRows); ++i) a[i] = kRows[i].id;
        return a;
    }();
    return list.data();
}

}  // namespace

// The numbers have gaps (64940 to 64943 and 64960 to 64966 are absent), so a plain index cannot be
// used.
QString designerText(Edition edition, int id)
{
    // The search needs kRows in ascending id order. For id 64940 it lands on the 64944 row, the id
    // check below rejects that row, and the result is empty.
    const auto row = std::lower_bound(std::begin(kRows), std::end(kRows), id,
                                      [](const Row& r, int v) { return r.id < v; });
    // A number past the end of the table, or one that falls in a gap, gives an empty string rather
    // than a neighbouring text.
    if (row == std::end(kRows) || row->id != id) return QString();
    switch (edition) {
    case Edition::French: return QString::fromUtf16(row->french);
    case Edition::Polish: return QString::fromUtf16(row->polish);
    case Edition::English:
    // No break to a default: English and Capture both fall through to the English column after the
    // switch.
    case Edition::Capture: break;
    }
    return QString::fromUtf16(row->english);
}

// Fills `count` with the row count (38 entries) and returns the matching array from ids(). The
// caller must not read past `count` and must not free the pointer.
const int* designerTextIds(int* count)
{
    *count = int(std::size(kRows));
    return ids();
}

}  // namespace vimago
