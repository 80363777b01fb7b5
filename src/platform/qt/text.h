// Text of the desktop backend: dates in the user's format.
#pragma once

#include <QLocale>

#include <string>

#include "platform/platform.h"

namespace tw::qt {

// The date of `t` in the locale's short format, with the full year: a two-digit year pattern
// is widened to four digits.
std::string shortDate(const QLocale& locale, const SYSTEMTIME& t);

}  // namespace tw::qt
