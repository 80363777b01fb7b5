// Dates in the user's format.
#include "platform/qt/text.h"

#include <QDate>
#include <QString>

namespace tw::qt {

std::string shortDate(const QLocale& locale, const SYSTEMTIME& t) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Short dates carry the full year: a two-digit year pattern is widened.
    if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return locale.toString(QDate(t.wYear, t.wMonth, t.wDay), format).toStdString();
}

}  // namespace tw::qt
