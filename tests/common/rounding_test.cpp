/*
 * Checks that RoundHalfEven sends exact halves to the even neighbour, rounds other values to the
 * nearest integer and throws RoundingError on NaN.
 */
#include "common/rounding.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>

using namespace vimago;

TEST(Rounding, TiesGoToTheEvenNumber)
{
    const long double in[] = {0.5L, 1.5L, 2.5L, -0.5L, -1.5L, -2.5L, 2.4999L, 2.5001L, -7.0L};
    const long long out[] = {0, 2, 2, 0, -2, -2, 2, 3, -7};
    for (size_t i = 0; i < std::size(in); ++i)
        EXPECT_EQ(RoundHalfEven(in[i]), out[i]) << static_cast<double>(in[i]);
    EXPECT_THROW(RoundHalfEven(std::numeric_limits<long double>::quiet_NaN()), RoundingError);
    // 1e30 is far past the largest long long, so no result can be returned.
    EXPECT_THROW(RoundHalfEven(1e30L), RoundingError);
}
