#include "UI/ViewModels/Calls/DaySections.h"

#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Timestamps.h"

namespace corvane::DaySections {

QDateTime distantPast() {
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
}

QDateTime dateTime(Date date) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

QDateTime startOf(const QString& startedAt) {
    if (const std::optional<Date> date = Timestamps::date(startedAt))
        return dateTime(*date);
    return distantPast();
}

QString label(const QDateTime& start, const QDateTime& now, const QLocale& locale, const QTimeZone& zone) {
    const QDateTime local = start.toTimeZone(zone);
    const QDate today = now.toTimeZone(zone).date();
    const QDate day = local.date();
    if (day == today)
        return L10n::text("Today");
    if (day == today.addDays(-1))
        return L10n::text("Yesterday");
    const QDateTime weekAgo(today.addDays(-7), QTime(0, 0), zone);
    if (local > weekAgo)
        return locale.standaloneDayName(day.dayOfWeek(), QLocale::LongFormat);
    return locale.standaloneMonthName(day.month(), QLocale::LongFormat) + QLatin1Char(' ') +
           QString::number(day.year());
}

} // namespace corvane::DaySections
