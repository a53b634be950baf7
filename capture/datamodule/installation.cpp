/*
 * Reads single values from section "Installation" of installation.ini in the program folder; a
 * file that cannot be loaded sets *error and gives nullopt.
 */
#include "capture/datamodule/installation.h"

#include "platform/inifile.h"
#include "platform/programfolder.h"

namespace vimago {

QString installationFile()
{
    return resolveInProgramFolder(QStringLiteral("installation.ini"));
}

std::optional<QString> readInstallationSetting(const QString& key, QString* error)
{
    QString readError;
    // Loaded afresh on every call.
    const IniDocument doc = IniDocument::load(installationFile(), &readError);
    if (!readError.isEmpty()) {
        if (error)
            *error = readError;
        return std::nullopt;
    }
    return doc.value(QStringLiteral("Installation"), key);
}

}  // namespace vimago
