// The form runtime's conversions between numbers and text, the same on every platform:
// decimal text with and without the sign place, the "00" format, text to number, the
// rounding of Single and Double values to integers (a half goes to the even neighbour), and
// twips to pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

// Decimal digits with a leading "-" for a negative value and nothing else ("7", "-12").
std::string decimalText(int32_t v);

// The same with a blank reserved for the sign of a value that is not negative (" 1", "-1").
std::string signedDecimalText(int32_t v);

// The value written with the numeric format "00": rounded to an integer, at least two digits.
std::string formatTwoDigits(double v);

// A decimal number, with blanks around it, an optional sign, leading zeros, a fraction after
// "." and an exponent allowed ("07", " 12 ", "-3", "7.5", "1e1"). Empty or other text has no value.
std::optional<double> textToNumber(std::string_view text);

// textToNumber taken to the nearest 32-bit integer, a half to the even neighbour ("7.5" -> 8,
// "6.5" -> 6); no value for text that is not a number or is out of the 32-bit range.
std::optional<int32_t> textToInteger(std::string_view text);

// The nearest 32-bit integer, a half to the even neighbour; clamped at the range's ends.
int32_t roundHalfEven(double v);

// A length or position in twips as whole screen pixels at the screen's scale (15 twips to the
// pixel at 96 dots per inch), rounded as roundHalfEven: 272.5 pixels are 272.
inline int32_t twipsToPixels(double twips, double twipsPerPixel) { return roundHalfEven(twips / twipsPerPixel); }

}  // namespace tw
