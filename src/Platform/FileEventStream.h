#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace corvane {

// One change under a watched folder, in words of our own rather than any one kernel's.
struct FileEvent {
    enum Flag : std::uint32_t {
        // Events were lost (a queue overflowed) or the watched folder itself went away or came back:
        // everything must be looked at again.
        mustRescan = 1u << 0,
        isDirectory = 1u << 1,
        created = 1u << 2,
        removed = 1u << 3,
        // Moved to or from this place.
        renamed = 1u << 4,
        // Written and closed.
        modified = 1u << 5,
        attributes = 1u << 6,
    };

    QString path;
    std::uint32_t flags = 0;

    bool has(Flag flag) const { return (flags & flag) != 0; }
    bool operator==(const FileEvent&) const = default;
};

// A running watch; destroying it stops it, and no batch arrives afterwards.
class FileEventStream {
public:
    virtual ~FileEventStream() = default;

    // The names of the subfolders whose entries are not watched (past the kernel's limit of
    // watches, say): changes inside them arrive as no event and must be looked for.
    virtual QSet<QString> unwatchedSubfolders() const = 0;
};

class FileEventSource {
public:
    using Handler = std::function<void(const QList<FileEvent>& batch)>;

    virtual ~FileEventSource() = default;

    // Reports changes of the folder's entries and of the entries of each of its subfolders (one
    // level down, following subfolders as they come and go), in batches collected for `latency`
    // seconds, on the calling thread (which runs an event loop). Absent when the folder cannot be
    // watched at all.
    virtual std::unique_ptr<FileEventStream> watch(const QString& folder, double latencySeconds,
                                                   Handler onBatch) = 0;

    // The kernel's (inotify).
    static FileEventSource& system();
};

} // namespace corvane
