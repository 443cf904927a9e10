#pragma once

#include <QString>

#include <expected>
#include <memory>

namespace corvane {

// One hold of a call folder's ".recording.lock". The file carries this process's identity and a
// token of its own; only the holder of that token removes it again.
class RecordingLease {
public:
    static constexpr const char* fileName = ".recording.lock";

    // Takes the lease of an existing folder. Fails, leaving nothing behind, when a lock file is
    // already there or cannot be written; the error is the system's wording.
    static std::expected<std::unique_ptr<RecordingLease>, QString> take(const QString& directory);

    ~RecordingLease() = default;
    RecordingLease(const RecordingLease&) = delete;
    RecordingLease& operator=(const RecordingLease&) = delete;

    const QString& path() const { return path_; }
    const QString& token() const { return token_; }

    // Removes the lock file when it still holds this lease's token, and withdraws the token.
    // Never fails; releasing twice is harmless.
    void release();

    // Whether this process holds a lease with the token (the scan's question).
    static bool holdsToken(const QString& token);

private:
    RecordingLease(QString path, QString token) : path_(std::move(path)), token_(std::move(token)) {}

    QString path_;
    QString token_;
};

} // namespace corvane
