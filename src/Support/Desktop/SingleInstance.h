#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <expected>
#include <optional>

namespace corvane::SingleInstance {

// What a later launch hands the running instance: its links (none: a plain reopen) and the
// desktop's activation token for the window it brings up.
struct Message {
    QList<QUrl> urls;
    QString activationToken;
    bool operator==(const Message&) const = default;
};

inline constexpr qsizetype maxMessageBytes = 64 * 1024;
// How long the running instance waits for a whole message.
inline constexpr int receiveTimeoutMs = 2000;
// How long a later launch waits for the running instance's "ok".
inline constexpr int answerTimeoutMs = 3000;
inline constexpr char answer[] = "ok\n";

// Where the running instance of a data home listens:
// <runtime>/corvane/<first 16 hex of SHA-256 of the canonical home>.socket, with
// <temp>/corvane-<uid> in place of <runtime>/corvane when there is no runtime directory.
QString socketFolder(const QString& runtimeDirectory, const QString& tempDirectory, qint64 userId);
QString socketPath(const QString& folder, const QString& canonicalHome);
// The folder for this process: XDG_RUNTIME_DIR, the temp folder and the current user.
QString socketFolder();
// The home with links resolved, or as given when it does not exist yet.
QString canonicalHome(const QString& home);

// Creates the folder 0700, or tightens an existing one of this user to 0700. A folder that
// another user owns, or that is not a folder, is refused with the reason.
std::expected<void, QString> prepareFolder(const QString& folder, qint64 userId);

// The launch arguments that are links to hand over: those that parse as a corvane: URL.
// Everything else (preference overrides, backend switches) stays with this launch.
QList<QUrl> linksIn(const QStringList& arguments);

// A decoded message and how many of its links were not corvane: links (those are dropped).
struct Received {
    Message message;
    int droppedLinks = 0;
};

// One JSON line, {"urls": [...], "activationToken": "..."}; an error when it would exceed the cap.
std::expected<QByteArray, QString> encode(const Message& message);
// Reads one line; refuses an oversized, malformed or mistyped message, and drops any URL that is
// not a corvane: link.
std::expected<Received, QString> decode(const QByteArray& line);

// Whether the peer may drive this instance: only the same user.
bool peerIsTrusted(std::optional<qint64> peerUserId, qint64 userId);

} // namespace corvane::SingleInstance
