#include "Support/App/UrlRoutes.h"

#include "Support/Foundation/Log.h"
#include "Support/Foundation/OutsideText.h"

#include <QRegularExpression>

namespace corvane::UrlRoutes {

namespace {
constexpr qsizetype longestSourceName = 100;

// A link's text becomes the recording's name in meta.json and the views: no control characters,
// no directional controls (an unclosed override would turn the lines it is shown in), and no more
// than a name's length, never half a character.
QString cleanSourceName(QString name) {
    name.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")));
    name = OutsideText::withoutDirectionControls(name);
    if (name.size() > longestSourceName) {
        name.truncate(longestSourceName);
        if (name.back().isHighSurrogate())
            name.chop(1);
    }
    return name;
}

// Call ids are folder names; anything that could step out of the calls folder selects nothing.
bool isPlainCallID(const QString& id) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,199}$"));
    return plain.match(id).hasMatch() && !id.contains(QStringLiteral(".."));
}
} // namespace

UrlRoute route(const QUrl& url) {
    QStringList parts{url.host()};
    for (const QString& component : url.path().split('/', Qt::SkipEmptyParts))
        parts << component;
    const QString first = parts.value(0);
    const QString second = parts.value(1);
    if (first == QLatin1String("record") && second == QLatin1String("start")) {
        // The first "source" item names the recording, even with an empty value; a "source" without
        // "=" has no value and leaves the name "Manual". A "+" is a plus: only %20 is a space.
        QString name = QStringLiteral("Manual");
        for (const QString& item : url.query(QUrl::FullyEncoded).split('&', Qt::SkipEmptyParts)) {
            const qsizetype equals = item.indexOf('=');
            const auto decoded = [](const QString& text) { return QUrl::fromPercentEncoding(text.toUtf8()); };
            if (decoded(item.left(equals < 0 ? item.size() : equals)) != QLatin1String("source"))
                continue;
            if (equals >= 0)
                name = decoded(item.mid(equals + 1));
            break;
        }
        return {UrlRoute::Kind::startRecording, cleanSourceName(name), std::nullopt};
    }
    if (first == QLatin1String("record") && second == QLatin1String("stop"))
        return {UrlRoute::Kind::stopRecording, {}, std::nullopt};
    if (first == QLatin1String("call")) {
        if (parts.size() > 1 && isPlainCallID(second))
            return {UrlRoute::Kind::showCall, {}, second};
        return {UrlRoute::Kind::showCall, {}, std::nullopt};
    }
    return {};
}

void handle(const QUrl& url, const QString& origin, const Handlers& handlers) {
    Log::info("opened " + url.toString(QUrl::FullyEncoded));
    const UrlRoute target = route(url);
    switch (target.kind) {
    case UrlRoute::Kind::startRecording:
        Log::info("a link from " + Log::value(origin) + " starts a recording named \"" +
                  Log::value(target.sourceName) + "\"");
        if (handlers.startRecording)
            handlers.startRecording(target.sourceName);
        return;
    case UrlRoute::Kind::stopRecording:
        Log::info("a link from " + Log::value(origin) + " stops the recording");
        if (handlers.stopRecording)
            handlers.stopRecording();
        return;
    case UrlRoute::Kind::showCall:
        if (handlers.showCall)
            handlers.showCall(target.callID);
        return;
    case UrlRoute::Kind::openCalls:
        if (handlers.openCalls)
            handlers.openCalls();
        return;
    }
}

} // namespace corvane::UrlRoutes
