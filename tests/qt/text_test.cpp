// The short date in the user's format, always with the full year.
#include <gtest/gtest.h>

#include <QLocale>

#include "platform/qt/text.h"

namespace tw::qt::test {
namespace {

SYSTEMTIME date(int year, int month, int day) {
    SYSTEMTIME t;
    t.wYear = static_cast<uint16_t>(year);
    t.wMonth = static_cast<uint16_t>(month);
    t.wDay = static_cast<uint16_t>(day);
    return t;
}

TEST(ShortDate, TheLocalesFormatWithTheYearWidenedToFourDigits) {
    struct Case {
        const char* locale;
        SYSTEMTIME t;
        const char* text;
    } cases[] = {
        {"en_US", date(2026, 12, 31), "12/31/2026"},     // M/d/yy: widened
        {"en_US", date(2005, 1, 5), "1/5/2005"},         // not "05"
        {"de_DE", date(2026, 3, 4), "04.03.2026"},       // dd.MM.yy: widened
        {"ko_KR", date(2026, 12, 31), "2026. 12. 31."},  // the year first
        {"en_GB", date(2026, 3, 4), "04/03/2026"},       // four digits already: kept as it is
        {"sv_SE", date(2026, 3, 4), "2026-03-04"},       // not widened twice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(shortDate(QLocale(QString::fromLatin1(c.locale)), c.t), c.text);
    }
}

}  // namespace
}  // namespace tw::qt::test
