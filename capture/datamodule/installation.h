#pragma once
#include <QString>
#include <optional>

namespace vimago {

// "installation.ini" in the program folder, section "Installation": settings chosen by the
// installation (the cipher key text), shipped with the programs and never logged.
QString installationFile();
// nullopt when the file, section or key is missing; a file that cannot be read sets *error.
std::optional<QString> readInstallationSetting(const QString& key, QString* error = nullptr);

}  // namespace vimago
