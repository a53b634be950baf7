#pragma once
#include <stdexcept>

namespace vimago {

// A value with no whole-number form: NaN, infinite, or beyond what a long long holds.
class RoundingError : public std::range_error {
public:
    using std::range_error::range_error;
};

// Rounds to the nearest whole number, ties to even: the rounding of every length, colour and
// box value the programs convert.
long long RoundHalfEven(long double x);

}  // namespace vimago
