#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace corvane {

// Where a corvane:// link leads.
struct UrlRoute {
    enum class Kind { startRecording, stopRecording, showCall, openCalls };

    Kind kind = Kind::openCalls;
    QString sourceName;            // startRecording
    std::optional<QString> callID; // showCall

    bool operator==(const UrlRoute&) const = default;
};

namespace UrlRoutes {

// The host and path components make the route: record/start (with "source"), record/stop,
// call[/<id>]; anything else opens the Calls window.
UrlRoute route(const QUrl& url);

struct Handlers {
    std::function<void(const QString& sourceName)> startRecording;
    std::function<void()> stopRecording;
    std::function<void(const std::optional<QString>& callID)> showCall;
    std::function<void()> openCalls;
};

// Logs the link and follows it. Any program or web page can open a link, so a start or stop is
// logged with where the link came from (origin: "a second launch", "the QA hooks", ...).
void handle(const QUrl& url, const QString& origin, const Handlers& handlers);

} // namespace UrlRoutes
} // namespace corvane
