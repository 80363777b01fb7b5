// Conversions between numbers and text.
#include <gtest/gtest.h>

#include <limits>

#include "platform/convert.h"

namespace tw {
namespace {

// The signed form keeps one place for the sign, a space when the number is not negative. The
// lowest value is written as a subtraction because 2147483648 does not fit an int.
TEST(Convert, DecimalTextWithAndWithoutTheSignPlace) {
    EXPECT_EQ(decimalText(7), "7");
    EXPECT_EQ(decimalText(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(signedDecimalText(1), " 1");
    EXPECT_EQ(signedDecimalText(0), " 0");
    EXPECT_EQ(signedDecimalText(-3), "-3");
}

// Two digits are a minimum width: 5 is padded, while 123 is not cut.
TEST(Convert, TwoDigitFormat) {
    EXPECT_EQ(formatTwoDigits(5), "05");
    EXPECT_EQ(formatTwoDigits(0), "00");
    EXPECT_EQ(formatTwoDigits(59), "59");
    EXPECT_EQ(formatTwoDigits(123), "123");
}

// Spaces around the number are allowed, but the rest must be one complete decimal number;
// hexadecimal, inf and nan give no value.
TEST(Convert, TextToNumberTakesDecimalNumbersOnly) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"7", 7},    {"07", 7},   {" 12 ", 12}, {"-3", -3},   {"+4", 4},   {"7.5", 7.5},
        {".5", .5},  {"1e1", 10}, {"", {}},     {"  ", {}},   {"abc", {}}, {"12abc", {}},
        {"1 2", {}}, {"inf", {}}, {"nan", {}},  {"0x10", {}}, {"1e", {}},  {"-", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(textToNumber(c.text), c.value) << "'" << c.text << "'";
}

// A value beyond int32_t gives no result here, whereas roundHalfEven clamps it.
TEST(Convert, TextToIntegerRoundsHalfToEven) {
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    } cases[] = {{"7.5", 8},         {"6.5", 6}, {"-2.5", -2}, {"2.4", 2}, {"07", 7}, {"2147483647", 2147483647},
                 {"2147483648", {}}, {"x", {}}};
    for (const Case& c : cases) EXPECT_EQ(textToInteger(c.text), c.value) << c.text;
}

// Ties go to the even neighbour: 0.5 gives 0 and 1.5 gives 2.
TEST(Convert, RoundHalfEvenClampsAtTheRange) {
    EXPECT_EQ(roundHalfEven(0.5), 0);
    EXPECT_EQ(roundHalfEven(1.5), 2);
    EXPECT_EQ(roundHalfEven(-0.5), 0);
    EXPECT_EQ(roundHalfEven(-1.5), -2);
    EXPECT_EQ(roundHalfEven(1e12), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(roundHalfEven(-1e12), std::numeric_limits<int32_t>::min());
}

}  // namespace
}  // namespace tw
