#pragma once

#include "Platform/DesktopOpener.h"

#include <QList>
#include <QSet>

namespace corvane {

// Remembers what it was asked to open; panels in `missingPanes` and everything while `fails` is
// set report an error.
class SimDesktopOpener final : public DesktopOpener {
public:
    std::expected<void, QString> open(const QUrl& url) override {
        opened.append(url);
        return result();
    }
    std::expected<void, QString> reveal(const QString& path) override {
        revealed.append(path);
        return result();
    }
    std::expected<void, QString> openSettings(SettingsPane pane) override {
        panes.append(pane);
        if (missingPanes.contains(pane))
            return std::unexpected(QStringLiteral("no such panel"));
        return result();
    }

    QList<QUrl> opened;
    QList<QString> revealed;
    QList<SettingsPane> panes;
    QSet<SettingsPane> missingPanes;
    bool fails = false;

private:
    std::expected<void, QString> result() const {
        if (fails)
            return std::unexpected(QStringLiteral("simulated failure"));
        return {};
    }
};

} // namespace corvane
