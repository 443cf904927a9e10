#include "Platform/WindowActivator.h"

#include "Platform/Linux/X11Desktop.h"

#include <QRegularExpression>

namespace corvane {

namespace {
class NoWindowActivator : public WindowActivator {
public:
    void beforeMap(quint64, const QString&) override {}
    void activate(quint64, const QString&) override {}
    void startupComplete(const QString&) override {}
};

// The launch time a startup id carries as "_TIME<n>"; 0 (no time) otherwise.
std::uint32_t launchTime(const QString& token) {
    static const QRegularExpression time(QStringLiteral("_TIME(\\d+)$"));
    const auto match = time.match(token);
    return match.hasMatch() ? match.captured(1).toUInt() : 0;
}

// A startup-notification value, quoted with its backslashes and quotes escaped.
QByteArray quoted(const QString& value) {
    QByteArray text = value.toUtf8();
    text.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + text + '"';
}

class X11WindowActivator : public WindowActivator {
public:
    explicit X11WindowActivator(const QString& display) : desktop_(display) {}

    void beforeMap(quint64 windowId, const QString& token) override {
        if (!desktop_.isConnected() || token.isEmpty())
            return;
        desktop_.setTextProperty(std::uint32_t(windowId), "_NET_STARTUP_ID", token.toUtf8());
        desktop_.flush();
    }

    void activate(quint64 windowId, const QString& token) override {
        if (!desktop_.isConnected())
            return;
        // Source 1: the application itself, with the user's launch time when the token has one.
        desktop_.sendToRoot(std::uint32_t(windowId), "_NET_ACTIVE_WINDOW", {1, launchTime(token), 0, 0, 0});
        startupComplete(token);
    }

    void startupComplete(const QString& token) override {
        if (!desktop_.isConnected() || token.isEmpty())
            return;
        desktop_.broadcastStartupMessage("remove: ID=" + quoted(token));
        desktop_.flush();
    }

private:
    X11Desktop desktop_;
};
} // namespace

std::unique_ptr<WindowActivator> WindowActivator::x11(const QString& display) {
    return std::make_unique<X11WindowActivator>(display);
}

std::unique_ptr<WindowActivator> WindowActivator::none() {
    return std::make_unique<NoWindowActivator>();
}

} // namespace corvane
