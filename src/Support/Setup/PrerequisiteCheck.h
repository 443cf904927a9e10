#pragma once

#include <QString>

#include <optional>

namespace corvane {

// One prerequisite as the command line tool's "check" line reports it.
struct PrerequisiteCheck {
    QString name;
    bool ok = false;
    // The current configuration needs it; only required checks make rows.
    bool required = true;
    QString detail;
    // The file concerned; for "summary-server" the address that was tried.
    std::optional<QString> path;
    // "invalid-override", "not-logged-in", "corrupt", or another cause.
    std::optional<QString> reason;
    // Bytes still to download for a model file.
    std::optional<double> totalBytes;
    std::optional<QString> account;
    // Setup can download it itself (a model, or an engine that ships as a download).
    bool downloadable = false;

    const QString& id() const { return name; }

    // A model file, or anything setup downloads.
    bool isModel() const;

    bool operator==(const PrerequisiteCheck&) const = default;
};

} // namespace corvane
