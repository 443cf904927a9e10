#pragma once

#include <QString>

#include <functional>

class QObject;

namespace corvane::Announcements {

// Screen-reader priorities, on the scale of the accessibility interfaces.
inline constexpr int lowPriority = 10;
inline constexpr int mediumPriority = 50;
inline constexpr int highPriority = 90;

// Where announcements are spoken: the interface layer installs one that raises an accessibility
// event on the element (Qt Core cannot); without it announcements are only logged.
using Output = std::function<void(const QString& text, int priority, QObject* from)>;
void setOutput(Output output);

// Hands the sentence to the screen reader and logs "announced at high|low priority: <text>" (every
// priority below high logs as low). from: the element it is spoken for, null for the application.
void post(const QString& text, int priority, QObject* from = nullptr);

} // namespace corvane::Announcements
