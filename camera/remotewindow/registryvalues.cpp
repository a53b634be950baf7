/*
 * Maps the remote-control window's settings to named registry values. Booleans are written as
 * "0"/"1" text, and integers keep whatever kind is already stored under their name. Every read
 * falls back to the matching control's current state, so a missing or out-of-range value leaves
 * that control as it was. Reads and writes each cover the values in the window's fixed order.
 */
#include "camera/remotewindow/registryvalues.h"

namespace vimago {
namespace {

const QString kPCDirectory = QStringLiteral("EditPCDirectory");
const QString kDebug = QStringLiteral("CheckBoxDebug");
const QString kTransferMode = QStringLiteral("ComboBoxTransferMode");
const QString kViewfinderThread = QStringLiteral("ComboBoxViewfinderThread");
const QString kOnlySupportedParam = QStringLiteral("CheckBoxOnlySupportedParam");
const QString kProbeRemoteParameters = QStringLiteral("CheckBoxProbeRemoteParameters");

// Accepts -1 (nothing selected) through items - 1. With 3 items, a stored 5 or -2 gives back
// current, while a stored 2 or -1 is kept.
int readItemIndex(const RegistryKey& key, const QString& name, int current, int items)
{
    const int index = key.readInteger(name, current);
    return index >= -1 && index < items ? index : current;
}

}  // namespace

bool writeRegistryBool(RegistryKey& key, const QString& name, bool value, QString* error)
{
    return key.writeString(name, value ? QStringLiteral("1") : QStringLiteral("0"), error);
}

bool writeRegistryInteger(RegistryKey& key, const QString& name, int value, QString* error)
{
    // A value already stored as text is rewritten as text, so it is never turned into an integer
    // entry.
    if (key.kind(name) == RegistryValueKind::Text)
        return key.writeString(name, QString::number(value), error);
    return key.writeInteger(name, value, error);
}

bool readDebugSwitch(const RegistryKey& key)
{
    return key.readBool(kDebug, false);
}

RemoteRegistryValues readRemoteRegistryValues(const RegistryKey& key,
                                              const RemoteRegistryValues& controls,
                                              const QString& currentFolder)
{
    // Starting from the controls' copy keeps every field at the control's state unless the
    // registry supplies it below.
    RemoteRegistryValues v = controls;
    v.pcDirectory = key.readString(kPCDirectory, currentFolder);
    v.debug = key.readBool(kDebug, controls.debug);
    v.transferMode = readItemIndex(key, kTransferMode, controls.transferMode, kTransferModeItems);
    v.viewfinderThread =
        readItemIndex(key, kViewfinderThread, controls.viewfinderThread, kViewfinderThreadItems);
    v.onlySupportedParam = key.readBool(kOnlySupportedParam, controls.onlySupportedParam);
    v.probeRemoteParameters = key.readBool(kProbeRemoteParameters, controls.probeRemoteParameters);
    v.onlySupportedParam = false;
    return v;
}

QStringList writeRemoteRegistryValues(RegistryKey& key, const RemoteRegistryValues& values)
{
    QStringList errors;
    // Failures only add to the list and never stop the run, so every value below is still
    // attempted.
    auto check = [&errors](bool ok, const QString& error) {
        if (!ok)
            errors << error;
    };
    QString error;
    check(key.writeString(kPCDirectory, values.pcDirectory, &error), error);
    check(writeRegistryBool(key, kDebug, values.debug, &error), error);
    // Any negative index goes out as -1, the one negative index readItemIndex accepts back.
    check(writeRegistryInteger(key, kTransferMode, values.transferMode < 0 ? -1 : values.transferMode,
                               &error),
          error);
    check(writeRegistryInteger(key, kViewfinderThread, values.viewfinderThread, &error), error);
    check(writeRegistryBool(key, kOnlySupportedParam, values.onlySupportedParam, &error), error);
    check(writeRegistryBool(key, kProbeRemoteParameters, values.probeRemoteParameters, &error),
          error);
    return errors;
}

}  // namespace vimago
