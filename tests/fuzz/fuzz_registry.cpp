// Feeds arbitrary bytes to the registry file ("registry.ini" of the per-user configuration
// folder) through the remote-control window's values: the debug switch and the values read at
// the window's creation, then written at its destruction. What was written reads back as
// written, and the other keys' entries stay as they were.
#include "camera/remotewindow/registryvalues.h"
#include "platform/inifile.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {

using namespace vimago;

bool same(const RemoteRegistryValues& a, const RemoteRegistryValues& b)
{
    return a.pcDirectory == b.pcDirectory && a.debug == b.debug &&
           a.transferMode == b.transferMode && a.viewfinderThread == b.viewfinderThread &&
           a.probeRemoteParameters == b.probeRemoteParameters;
}

// Every section but the window's, entry by entry.
QList<QStringList> otherKeys(const QString& path)
{
    QList<QStringList> entries;
    const IniDocument doc = IniDocument::load(path);
    for (const QString& section : doc.sections()) {
        if (section.compare(QLatin1String(kRemoteRegistryKey), Qt::CaseInsensitive) == 0)
            continue;
        QStringList e{section};
        for (const QString& key : doc.keys(section))
            e << key << doc.value(section, key).value_or(QStringLiteral("(missing)"));
        entries << e;
    }
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApplication<QCoreApplication>();
    qputenv("XDG_CONFIG_HOME", fuzz::workFolder().path().toLocal8Bit());
    QDir(fuzz::workFolder().path()).mkpath(QStringLiteral("VuvuviZedavado"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::QuietMessages quiet;
    const QString path = registryFileName();
    {
        QFile f(path);
        const QByteArray bytes = fuzz::bytesOf(data, size);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return 0;
    }
    const QList<QStringList> others = otherKeys(path);
    RegistryKey key;
    if (!key.open(QLatin1String(kRemoteRegistryKey)))
        std::abort();
    readDebugSwitch(key);
    RemoteRegistryValues controls;
    const RemoteRegistryValues read =
        readRemoteRegistryValues(key, controls, QStringLiteral("/home/studio/Zdjęcia/"));
    for (const QString& name : {QStringLiteral("EditPCDirectory"), QStringLiteral("CheckBoxDebug"),
                                QStringLiteral("ComboBoxTransferMode")})
        key.readString(name, QString());
    if (!writeRemoteRegistryValues(key, read).isEmpty())
        return 0;  // a file the ini module cannot take again is refused whole
    const RemoteRegistryValues again = readRemoteRegistryValues(key, controls, QString());
    if (!same(again, read) || otherKeys(path) != others)
        std::abort();
    return 0;
}
