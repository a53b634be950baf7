#pragma once
#include <QString>

namespace vimago {

// Texts of the print dialog and the preview window, section "Misc" of the language file under
// the report component's own numbers ("53040" ... "53048", "SOk", "SCancel", "53020" ...
// "53032") of the current language file, with the Polish texts as defaults. An unknown key
// gives itself.
QString ReportText(const QString& key);
QString ReportDefaultText(const QString& key);
// Off: the texts are the built-in ones whatever language file is open (the Polish designer's
// print dialog reads nothing from its file). On by default.
void SetReportTextsFromLanguageFile(bool on);

}  // namespace vimago
