#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace corvane {

// A kernel watch of the one file or folder now at a path; it stays with that file when the path
// is later replaced or removed. The handler runs on the thread that opened the watch (which runs
// an event loop), never after the watch is destroyed.
class PathWatch {
public:
    enum Event : std::uint32_t {
        // Written, or for a folder: an entry was created, removed or renamed inside it.
        write = 1u << 0,
        attributes = 1u << 1,
        // The watched file itself was deleted or renamed away.
        deleted = 1u << 2,
        renamed = 1u << 3,
    };
    using Handler = std::function<void(std::uint32_t fired)>;

    virtual ~PathWatch() = default;

    // Absent when the path cannot be watched (for instance it does not exist).
    static std::unique_ptr<PathWatch> open(const QString& path, std::uint32_t events, Handler handler);
};

} // namespace corvane
