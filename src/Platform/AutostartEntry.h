#pragma once

#include <QString>
#include <QStringList>

#include <expected>
#include <memory>

namespace corvane {

// The desktop's record that opens the application at login.
class AutostartEntry {
public:
    virtual ~AutostartEntry() = default;

    // Whether the desktop will open the application at the next login.
    virtual bool isEnabled() const = 0;
    // Writes the entry anew, so a moved executable is found again. Fails with a text for people.
    virtual std::expected<void, QString> enable() = 0;
    virtual std::expected<void, QString> disable() = 0;

    // The XDG autostart entry "corvane.desktop" that runs the executable with --autostart.
    static std::unique_ptr<AutostartEntry> system(const QString& executable);
};

} // namespace corvane
