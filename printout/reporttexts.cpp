/*
 * Gives each report key its text: the built-in Polish default from a table, and, while the switch
 * is on, that default handed with the key to the language-file lookup. A key missing from the
 * table is its own default.
 */
#include "printout/reporttexts.h"

#include "common/langfile.h"

#include <utility>

namespace vimago {

namespace {

// Key and built-in UTF-8 text pairs, searched in order. The keys are unique, so the first match is
// the only one.
const std::pair<const char*, const char*> kDefaults[] = {
    {"53040", "Drukuj"},
    {"53041", "Drukarka"},
    {"53042", "Właściwości"},
    {"53043", "&Kopie"},
    {"53044", "Zakres stron"},
    {"53045", "Wszystkie"},
    {"53046", "Strona &bieżąca"},
    {"53047", "&Liczby"},
    {"53048", "Wstaw numery stron lub zakresy stron oddzielone przecinkami. Przykład: 1,3,5-12"},
    {"SOk", "OK"},
    {"SCancel", "Anuluj"},
    {"53020", "&Szerokość strony"},
    {"53021", "&Cała strona"},
    {"53022", "&Dwie strony"},
    {"53029", "Edytuj stronę"},
    {"53030", "Dodaj stronę"},
    {"53031", "Skasuj stronę"},
    {"53024", "Skala"},
    {"53025", "Otwórz raport"},
    {"53026", "Zapisz raport"},
    {"53027", "Drukuj"},
    {"53028", "Znajdź tekst"},
    {"53032", "Pokaż pomoc"},
    {"53023", "Zamknij podgląd"},
};

// Shared by every lookup; SetReportTextsFromLanguageFile flips it for all later calls.
bool g_fromLanguageFile = true;

}  // namespace

// A linear search of the table; a key with no entry comes back unchanged as its own text.
QString ReportDefaultText(const QString& key)
{
    for (const auto& [k, text] : kDefaults) {
        if (key == QLatin1String(k)) return QString::fromUtf8(text);
    }
    return key;
}

QString ReportText(const QString& key)
{
    const QString builtIn = ReportDefaultText(key);
    // The built-in text is computed first in both modes, so the language file is always given a
    // fallback to pass to LangText.
    return g_fromLanguageFile ? LangText(builtIn, key) : builtIn;
}

void SetReportTextsFromLanguageFile(bool on)
{
    g_fromLanguageFile = on;
}

}  // namespace vimago
