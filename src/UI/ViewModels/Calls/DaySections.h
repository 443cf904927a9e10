#pragma once

#include "Support/Foundation/Date.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace corvane::DaySections {

// The moment a call list shows for a start time that does not parse: the first day of year 1.
QDateTime distantPast();

// The sidebar section a call that started at `start` belongs to, seen at `now` in `zone`:
// "Today", "Yesterday", the weekday name for the six days before yesterday, else the month and
// the year. Exactly seven days before the start of today already takes the month and year.
QString label(const QDateTime& start, const QDateTime& now, const QLocale& locale, const QTimeZone& zone);

// A call's start as the list places it: its timestamp, or the distant past when it does not parse.
QDateTime startOf(const QString& startedAt);

QDateTime dateTime(Date date);

} // namespace corvane::DaySections
