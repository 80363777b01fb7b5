// Number and text conversions of the form runtime.
#include "platform/convert.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tw {

std::string decimalText(int32_t v) { return std::to_string(v); }

std::string signedDecimalText(int32_t v) {
    if (v < 0) return std::to_string(v);
    std::string out(1, ' ');
    return out.append(std::to_string(v));
}

// Rounds first, then pads the digits alone, so the sign comes on top of the two places: 7.5 gives
// "08", -5 gives "-05", and -0.4 rounds to 0 and gives "00".
std::string formatTwoDigits(double v) {
    const int32_t n = roundHalfEven(v);
    // Widened to 64 bits before negation, because -2147483648 has no positive counterpart in 32
    // bits.
    std::string digits = std::to_string(n < 0 ? -static_cast<int64_t>(n) : n);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return n < 0 ? "-" + digits : digits;
}

std::optional<double> textToNumber(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // Only the plain decimal form: strtod alone would also take "inf", "nan" and hex.
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    // The count covers both sides of the point, so "5." and ".5" pass while "." and "-" do not.
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        size_t expDigits = 0;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j, ++expDigits;
        // An exponent mark needs at least one digit after it: "1e" and "1e+" have no value.
        if (expDigits == 0) return std::nullopt;
        i = j;
    }
    if (i != text.size()) return std::nullopt;
    // strtod reads up to a NUL, which a string_view need not have.
    const std::string copy(text);
    const double v = std::strtod(copy.c_str(), nullptr);
    // The form can be right and the value still too large: "1e999" overflows to infinity.
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int32_t> textToInteger(std::string_view text) {
    const auto v = textToNumber(text);
    if (!v) return std::nullopt;
    const double r = std::nearbyint(*v);  // the default rounding mode: a half to even
    // Tested after rounding and before the cast, which is undefined out of range: 2147483647.4
    // passes, 2147483647.5 rounds to 2147483648 and has no value.
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(r);
}

int32_t roundHalfEven(double v) {
    // NaN fails both comparisons below and would reach the cast.
    if (std::isnan(v)) return 0;
    const double r = std::nearbyint(v);
    if (r <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (r >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

}  // namespace tw
