/*
 * Holds a fixed table of report print dialog and preview text keys, each with its Polish default
 * and a note on where it is used, and looks texts up through MiscText. The table is built once, on
 * first use, as a function static and returned by reference, so callers can walk it without
 * copying it.
 */
#include "common/reporttexts.h"

#include "common/langfile.h"

namespace vimago {

const std::vector<ReportTextDefault>& reportTextDefaults()
{
    // The keys are the entry names in the language file's Misc section. The Polish defaults are
    // UTF-8 literals that ReportText decodes with fromUtf8.
    static const std::vector<ReportTextDefault> table = {
        {"53040", "Drukuj", "print dialog: window caption"},
        {"53041", "Drukarka", "print dialog: printer group"},
        {"53042", "Właściwości", "print dialog: printer properties button"},
        {"53043", "&Kopie", "print dialog: copies label"},
        {"53044", "Zakres stron", "print dialog: page range group"},
        {"53045", "Wszystkie", "print dialog: all pages"},
        {"53046", "Strona &bieżąca", "print dialog: current page"},
        {"53047", "&Liczby", "print dialog: page numbers"},
        {"53048", "Wstaw numery stron lub zakresy stron oddzielone przecinkami. Przykład: 1,3,5-12",
         "print dialog: explanation under the page numbers"},
        {"SOk", "OK", "print dialog: OK button"},
        {"SCancel", "Anuluj", "print dialog: cancel button"},
        {"53020", "&Szerokość strony", "preview: menu item page width"},
        {"53021", "&Cała strona", "preview: menu item whole page"},
        {"53022", "&Dwie strony", "preview: menu item two pages"},
        {"53029", "Edytuj stronę", "preview: menu item edit page"},
        {"53030", "Dodaj stronę", "preview: menu item add page"},
        {"53031", "Skasuj stronę", "preview: menu item delete page"},
        {"53024", "Skala", "preview: hint of the zoom button"},
        {"53025", "Otwórz raport", "preview: hint of the open button"},
        {"53026", "Zapisz raport", "preview: hint of the save button"},
        {"53027", "Drukuj", "preview: hint of the print button"},
        {"53028", "Znajdź tekst", "preview: hint of the find button"},
        {"53032", "Pokaż pomoc", "preview: hint of the help button"},
        {"53023", "Zamknij podgląd", "preview: hint of the close button"},
    };
    return table;
}

QString ReportText(const QString& key)
{
    // A linear search in which the first exact, case-sensitive key match wins.
    for (const ReportTextDefault& t : reportTextDefaults()) {
        if (key == QLatin1String(t.key))
            return MiscText(QString::fromUtf8(t.polish), key);
    }
    // An unknown key still reaches MiscText, with an empty default.
    return MiscText(QString(), key);
}

}  // namespace vimago
