/*
 * Reads decimal text as a 32-bit int: parseInt32 gives nullopt on any bad text, and StrToInt
 * throws EConvertError quoting that text.
 */
#include "platform/inttext.h"

#include <limits>

namespace vimago {

EConvertError::EConvertError(const QString& text)
    : std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString())
{
}

std::optional<int> parseInt32(const QString& text)
{
    qsizetype i = 0;
    // Only leading spaces are skipped; a trailing space or tab fails the digit check below.
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i >= text.size())
        return std::nullopt;
    long long v = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
        // 2147483648 is the magnitude of INT_MIN, so "-2147483648" gets through, while
        // "2147483648" is refused by the range check later. Stopping here keeps a long run of
        // digits from overflowing v.
        if (v > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return std::nullopt;
    return int(v);
}

int StrToInt(const QString& text)
{
    if (const auto n = parseInt32(text))
        return *n;
    throw EConvertError(text);
}

}  // namespace vimago
