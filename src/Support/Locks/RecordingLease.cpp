#include "Support/Locks/RecordingLease.h"

#include "Support/Locks/LockOwner.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <mutex>
#include <set>

namespace corvane {

namespace {

// The tokens of every lease this process holds.
struct HeldTokens {
    std::mutex mutex;
    std::set<QString> tokens;
};

HeldTokens& held() {
    static HeldTokens instance;
    return instance;
}

void insertToken(const QString& token) {
    std::lock_guard lock(held().mutex);
    held().tokens.insert(token);
}

void withdrawToken(const QString& token) {
    std::lock_guard lock(held().mutex);
    held().tokens.erase(token);
}

} // namespace

std::expected<std::unique_ptr<RecordingLease>, QString> RecordingLease::take(const QString& directory) {
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString path = QDir(directory).filePath(QLatin1String(fileName));
    LockOwner owner = ProcessIdentity::current();
    owner.token = token;

    // Registered before the file exists, so a scan that reads the new file finds its token held.
    insertToken(token);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        withdrawToken(token);
        return std::unexpected(file.errorString());
    }
    const QByteArray bytes = owner.encode();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        // The file is ours: it was created just now and refused to exist before.
        file.remove();
        withdrawToken(token);
        return std::unexpected(error);
    }
    file.close();
    return std::unique_ptr<RecordingLease>(new RecordingLease(path, token));
}

void RecordingLease::release() {
    const LockFile::Contents contents = LockFile::read(path_);
    if (contents.owner() && contents.owner()->token == token_)
        QFile::remove(path_);
    withdrawToken(token_);
}

bool RecordingLease::holdsToken(const QString& token) {
    std::lock_guard lock(held().mutex);
    return held().tokens.contains(token);
}

} // namespace corvane
