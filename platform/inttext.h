#pragma once
#include <QString>
#include <optional>
#include <stdexcept>

namespace vimago {

// A text that should hold an integer and does not: the conversion error of both programs.
// The message is the one the error box shows.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString& text);
    QString message() const { return QString::fromStdString(what()); }
};

// The Windows text-to-integer rules: blanks before the number, an optional sign, decimal
// digits and nothing after them, within 32 bits. nullopt on anything else.
std::optional<int> parseInt32(const QString& text);

// parseInt32, raising EConvertError for a text that is no integer.
int StrToInt(const QString& text);

}  // namespace vimago
