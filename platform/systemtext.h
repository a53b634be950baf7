#pragma once
#include <QString>

namespace vimago {

// The texts of this layer that reach the operator (a file that cannot be written and why), in
// the language the program runs in: the language files' module installs itself as the source;
// until then, and for a key it lacks, the Polish text given in the code stands.
using PlatformTextSource = QString (*)(const QString& defaultText, const QString& key);
void setPlatformTextSource(PlatformTextSource source);
QString PlatformText(const QString& defaultText, const QString& key);

// Why a system call failed (an errno value), in the operator's words: texts of ours for the
// errors a studio meets with files, a numbered text for the rest. Never the C library's
// English.
QString SystemErrorText(int code);

// "Cannot write FILE: WHY" in the operator's language.
QString CannotWriteText(const QString& path, const QString& why);
QString CannotReadText(const QString& path, const QString& why);

}  // namespace vimago
