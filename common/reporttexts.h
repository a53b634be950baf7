#pragma once
#include <QString>
#include <vector>

namespace vimago {

// Texts of the report print dialog and preview window. They live in section "Misc" of the
// language file under the report component's own numbers, with Polish defaults.
struct ReportTextDefault {
    const char* key;
    const char* polish;  // UTF-8
    const char* use;
};

const std::vector<ReportTextDefault>& reportTextDefaults();

// MiscText of the key with its Polish default; an unknown key gives MiscText("", key).
QString ReportText(const QString& key);

}  // namespace vimago
