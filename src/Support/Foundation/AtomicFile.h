#pragma once

#include <QByteArray>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

namespace corvane::AtomicFile {

enum class Links {
    // A path that is a symbolic link is refused: a call folder's files are its own.
    refuse,
    // The link's target is replaced (a configuration file kept elsewhere by the user).
    follow,
};

// Replaces the file with the bytes at once, through a temporary file beside it. Any failure (a
// full disk included, which a buffered write reports only on flushing) leaves the old file as it
// was and gives the system's reason.
std::expected<void, QString> write(const QString& path, const QByteArray& bytes, Links links = Links::refuse);

// Makes every write whose path the predicate picks fail as a full disk does, after the temporary
// file was written, for as long as the object lives. For tests.
class ScopedWriteFailure {
public:
    explicit ScopedWriteFailure(std::function<bool(const QString& path)> fails);
    ~ScopedWriteFailure();
    ScopedWriteFailure(const ScopedWriteFailure&) = delete;
    ScopedWriteFailure& operator=(const ScopedWriteFailure&) = delete;
};

} // namespace corvane::AtomicFile
