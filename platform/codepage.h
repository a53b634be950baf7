#pragma once
#include <QByteArray>
#include <QString>

namespace vimago {

// Windows-1250, the 8-bit code page of the original installations. Digests and old ini
// files depend on it. Characters it cannot hold become '?', as the Windows conversion does.
QByteArray toCp1250(const QString& text);
QString fromCp1250(const QByteArray& bytes);

// UTF-8 when the bytes are valid UTF-8, otherwise Windows-1250.
QString decodeUtf8OrCp1250(const QByteArray& bytes);

}  // namespace vimago
