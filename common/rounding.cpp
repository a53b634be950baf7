#include "common/rounding.h"

#include <cmath>

namespace vimago {

long long RoundHalfEven(long double x)
{
    // 2^63 bounds what a long long holds; NaN fails both comparisons.
    constexpr long double kLimit = 9223372036854775808.0L;
    if (!(x > -kLimit && x < kLimit))
        throw RoundingError("the value cannot be rounded to a whole number");
    long double f = std::floor(x);
    long double rest = x - f;  // exact for an 80-bit value below 2^63
    long long n = static_cast<long long>(f);
    if (rest > 0.5L || (rest == 0.5L && (n & 1) != 0))
        ++n;
    return n;
}

}  // namespace vimago
