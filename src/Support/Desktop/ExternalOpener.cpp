#include "Support/Desktop/ExternalOpener.h"

#include "Support/Desktop/SystemSettings.h"
#include "Support/Foundation/Log.h"
#include "Support/QA/QAMode.h"

#include <atomic>

namespace corvane {

namespace {
std::atomic<DesktopOpener*> chosen{nullptr};
// -1 no override, else 0 or 1.
std::atomic<int> qaOverride{-1};

void logRefusal(const QString& description) {
    Log::info(
        QStringLiteral("qa mode: refused to open ") + Log::value(description) +
        QStringLiteral(", because whatever opens it would come to the front and take the owner's focus"));
}

QString describe(const QUrl& url) {
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

bool openPane(SettingsPane pane, const QString& description) {
    if (!ExternalOpener::mayLeaveCorvane(description))
        return false;
    const auto opened = ExternalOpener::backend().openSettings(pane);
    if (!opened)
        Log::info(QStringLiteral("settings pane ") + rawValue(pane) + QStringLiteral(" is not available: ") +
                  Log::value(opened.error()));
    return opened.has_value();
}
} // namespace

namespace ExternalOpener {

bool qaModeIsActive() {
    const int forced = qaOverride.load();
    return forced < 0 ? QAMode::isActive() : forced == 1;
}

void overrideQAMode(std::optional<bool> active) {
    qaOverride.store(active ? int(*active) : -1);
}

bool mayLeaveCorvane(const QString& description) {
    if (!qaModeIsActive())
        return true;
    logRefusal(description);
    return false;
}

bool open(const QUrl& url) {
    if (!mayLeaveCorvane(describe(url)))
        return false;
    const auto opened = backend().open(url);
    if (!opened)
        Log::error(QStringLiteral("could not open ") + Log::value(describe(url)) + QStringLiteral(": ") +
                   Log::value(opened.error()));
    return opened.has_value();
}

bool reveal(const QString& path) {
    if (!mayLeaveCorvane(path + QStringLiteral(" in the file manager")))
        return false;
    const auto revealed = backend().reveal(path);
    if (!revealed)
        Log::error(QStringLiteral("could not show ") + Log::value(path) +
                   QStringLiteral(" in the file manager: ") + Log::value(revealed.error()));
    return revealed.has_value();
}

DesktopOpener& backend() {
    DesktopOpener* opener = chosen.load();
    return opener ? *opener : DesktopOpener::system();
}

void setBackend(DesktopOpener* opener) {
    chosen.store(opener);
}

} // namespace ExternalOpener

namespace SystemSettings {

bool open(SettingsPane pane) {
    const QString description = QStringLiteral("the ") + rawValue(pane) + QStringLiteral(" settings");
    if (!ExternalOpener::mayLeaveCorvane(description))
        return false;
    const auto opened = ExternalOpener::backend().openSettings(pane);
    if (opened)
        return true;
    if (pane == SettingsPane::privacy) {
        Log::error(QStringLiteral("Settings did not open the privacy settings: ") +
                   Log::value(opened.error()));
        return false;
    }
    Log::error(QStringLiteral("Settings did not open the ") + rawValue(pane) + QStringLiteral(" settings (") +
               Log::value(opened.error()) + QStringLiteral("), falling back to the privacy settings"));
    return openPane(SettingsPane::privacy, QStringLiteral("the privacy settings"));
}

bool openLoginItems() {
    return openPane(SettingsPane::loginItems, QStringLiteral("Login Items in Settings"));
}

} // namespace SystemSettings

} // namespace corvane
