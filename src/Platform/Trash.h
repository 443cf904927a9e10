#pragma once

#include <QString>

#include <expected>

namespace corvane {

// The desktop's Trash.
class Trash {
public:
    virtual ~Trash() = default;

    // Moves the file or folder to the Trash; where it ended up there, or the system's message.
    virtual std::expected<QString, QString> moveToTrash(const QString& path) = 0;
    // Moves an item that moveToTrash put at `trashedPath` back to `to` and forgets its Trash record.
    // Refuses, changing nothing, when something already exists at `to`.
    virtual std::expected<void, QString> restore(const QString& trashedPath, const QString& to) = 0;

    // The freedesktop.org Trash of the user's data folder (XDG_DATA_HOME).
    static Trash& system();
};

} // namespace corvane
