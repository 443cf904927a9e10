#pragma once

#include "Platform/AutostartEntry.h"

namespace corvane {

// $XDG_CONFIG_HOME/autostart/corvane.desktop. Turning it off removes our file, or, when a
// system-wide entry of the same name exists in $XDG_CONFIG_DIRS, hides that one with a user entry
// "Hidden=true". The variables are read on every call.
class XdgAutostartEntry final : public AutostartEntry {
public:
    static constexpr const char* fileName = "corvane.desktop";

    explicit XdgAutostartEntry(QString executable) : executable_(std::move(executable)) {}

    bool isEnabled() const override;
    std::expected<void, QString> enable() override;
    std::expected<void, QString> disable() override;

    QString userEntryPath() const;
    // The first system-wide entry of our name; empty when there is none.
    QString systemEntryPath() const;
    // The Exec value that runs the arguments as they stand, by the Desktop Entry quoting rules.
    static QString execLine(const QStringList& arguments);

private:
    std::expected<void, QString> write(const QByteArray& contents) const;

    QString executable_;
};

} // namespace corvane
