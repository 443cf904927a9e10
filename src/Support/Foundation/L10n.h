#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace corvane::L10n {

// The user-visible form of an English text. The shipped table changes only the texts that name
// another system's places; every other text is its own key.
QString text(const char* english);
QString text(const QString& english);

// Looks the format up, then fills each "%@" in turn with the next value (the empty text once they
// run out). A value that could turn the line's direction is isolated (OutsideText::isolated).
QString filled(const char* format, const QStringList& values);

// Looks the key (a format such as "%lld calls") up and fills "%lld" with the number. A table entry
// may be a text or an object of plural forms, "one" and "other".
QString count(const char* key, long long number);

// Tests only: every text the table gives (before it is filled) passes through the transform, so a
// view test can prove that what it shows came through the table. Empty turns it off.
void setTestTransform(std::function<QString(const QString&)> transform);

} // namespace corvane::L10n
