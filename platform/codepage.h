#pragma once
#include <QByteArray>
#include <QString>

#include <cstddef>

namespace vimago {

// Windows-1250, the 8-bit code page of the original installations. Digests and old ini
// files depend on it. Characters it cannot hold become '?', as the Windows conversion does.
QByteArray toCp1250(const QString& text);
QString fromCp1250(const QByteArray& bytes);

// UTF-8 when the bytes are valid UTF-8, otherwise Windows-1250.
QString decodeUtf8OrCp1250(const QByteArray& bytes);

// A text field of `capacity` bytes that a library filled (the camera's texts): up to its zero,
// never past the field, decoded as decodeUtf8OrCp1250 does. A text that fills the field may
// have been cut there inside a character; it is read as UTF-8 without the cut character.
QString decodeTextField(const char* data, size_t capacity);

}  // namespace vimago
