#pragma once
// The probe cache: which shooting-parameter values a camera model accepts in one shooting mode,
// kept in a small file so that the slow probing happens once per model and mode.
#include "camera/binding/camdefines.h"

#include <QString>

namespace vimago {

inline constexpr int32_t ProbeCacheStamp = 326;
// The value flags: bytes 5 to 359 of RemoteCapabilitiesType.
inline constexpr int kProbeCacheFlagsOffset = 5;
inline constexpr int kProbeCacheFlagsSize = int(sizeof(RemoteCapabilitiesType)) - 5;
inline constexpr int kProbeCacheFileSize = 4 + kProbeCacheFlagsSize;
static_assert(kProbeCacheFlagsSize == 355);

// The per-user cache folder the capture program gives: $XDG_CACHE_HOME/VuvuviZedavado, or
// ~/.cache/VuvuviZedavado when the variable is unset or not an absolute path.
QString ProbeCacheFolder();

// The camera's own description made safe as part of a file name: no path separators, no "..",
// no ':' (Qt's resource paths), no control characters, and short enough for the whole name to
// fit the file system.
QString SanitizeCameraFileName(const QString& cameraName, int reservedBytes = 0);

// folder + "/" + camera name + " Mode" + shooting mode, e.g. "Canon EOS 1100D Mode16".
QString ProbeCachePath(const QString& folder, const QString& cameraModelName,
                       RemoteFormatShootingModeType mode);

// True with the flags copied into bytes 5-359 of `caps` when the file holds stamp 326 and 355
// flag bytes; any other file is left alone and `caps` untouched.
bool LoadProbeCache(const QString& path, RemoteCapabilitiesType& caps);
// Creates the missing folders (mode 0700) and writes the stamp and the flags, through a
// temporary file and a rename. False when the folder or the file cannot be written.
bool SaveProbeCache(const QString& path, const RemoteCapabilitiesType& caps);

}  // namespace vimago
