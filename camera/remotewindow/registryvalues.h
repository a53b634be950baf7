#pragma once
#include "platform/registry.h"

#include <QString>
#include <QStringList>

namespace vimago {

// The remote-control window's key under HKEY_CURRENT_USER.
inline constexpr const char* kRemoteRegistryKey = "Software\\VuvuviZedavado";

// The window's values kept in the registry, each named after the control holding it.
struct RemoteRegistryValues {
    QString pcDirectory;              // "EditPCDirectory"
    bool debug = false;               // "CheckBoxDebug"
    int transferMode = -1;            // "ComboBoxTransferMode": item index, -1 none selected
    int viewfinderThread = 1;         // "ComboBoxViewfinderThread": item index
    bool onlySupportedParam = false;  // "CheckBoxOnlySupportedParam"
    bool probeRemoteParameters = true;  // "CheckBoxProbeRemoteParameters"
};

inline constexpr int kTransferModeItems = 3;
inline constexpr int kViewfinderThreadItems = 2;

// Booleans are stored as the texts "0" and "1".
bool writeRegistryBool(RegistryKey& key, const QString& name, bool value, QString* error = nullptr);
// A 32-bit integer value, or decimal text where a text value of that name is stored already.
bool writeRegistryInteger(RegistryKey& key, const QString& name, int value,
                          QString* error = nullptr);

// The debug switch, read before the log is opened (false when missing).
bool readDebugSwitch(const RegistryKey& key);

// The remaining values at the window's creation, in the window's order; `controls` holds the
// controls' states, which are the defaults of the values read, and `currentFolder` the
// default destination folder. An item index the list does not have gives the control's own.
// The "only supported parameters" box is cleared again after its read.
RemoteRegistryValues readRemoteRegistryValues(const RegistryKey& key,
                                              const RemoteRegistryValues& controls,
                                              const QString& currentFolder);

// The values at the window's destruction, in the window's order. Returns the errors of the
// values that could not be written (empty when all were).
QStringList writeRemoteRegistryValues(RegistryKey& key, const RemoteRegistryValues& values);

}  // namespace vimago
