#include "Huddle/SlackHuddleLogFollower.h"

#include "Support/Foundation/Log.h"
#include "Support/QA/QAMode.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {
constexpr auto logName = "webapp-console.log";

struct FileAttributes {
    std::uint64_t number = 0;
    std::uint64_t size = 0;
    struct timespec modified {};
};

std::optional<FileAttributes> attributes(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileAttributes{std::uint64_t(info.st_ino), std::uint64_t(info.st_size), info.st_mtim};
}

bool later(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}
} // namespace

SlackHuddleLogFollower::SlackHuddleLogFollower(QString path, Clock& clock)
    : path_(std::move(path)), clock_(clock) {}

SlackHuddleLogFollower::~SlackHuddleLogFollower() {
    close();
}

std::expected<std::unique_ptr<SlackHuddleLogFollower>, QString>
SlackHuddleLogFollower::create(const QStringList& directories, Clock& clock) {
    std::optional<QString> chosen;
    struct timespec newest {};
    for (const auto& directory : directories) {
        const QString candidate = directory + QLatin1Char('/') + QLatin1String(logName);
        const auto info = attributes(candidate);
        if (!info)
            continue;
        // Strictly later only: on equal dates the earlier folder wins.
        if (!chosen || later(info->modified, newest)) {
            chosen = candidate;
            newest = info->modified;
        }
    }
    if (!chosen)
        return std::unexpected(
            QStringLiteral("no %1 in %2").arg(QLatin1String(logName), directories.join(", ")));
    std::unique_ptr<SlackHuddleLogFollower> follower(new SlackHuddleLogFollower(*chosen, clock));
    if (!follower->reopen(true))
        return std::unexpected(QStringLiteral("cannot open %1").arg(*chosen));
    (void)follower->readNewLines();
    return follower;
}

void SlackHuddleLogFollower::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool SlackHuddleLogFollower::reopen(bool fromHistory) {
    close();
    partialLine_.clear();
    skippingLongLine_ = false;
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    fileNumber_ = ::fstat(fd, &info) == 0 ? std::uint64_t(info.st_ino) : 0;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    std::uint64_t start = 0;
    if (size > 0 && fromHistory)
        start = std::uint64_t(size) - std::min<std::uint64_t>(std::uint64_t(size), historyBytes);
    offset_ = start;
    (void)::lseek(fd, off_t(start), SEEK_SET);
    fd_ = fd;
    return true;
}

std::vector<HuddleLifecycle::Change> SlackHuddleLogFollower::readNewLines() {
    std::vector<HuddleLifecycle::Change> changes;
    if (fd_ < 0)
        return changes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return changes;
        }
        if (n == 0)
            break;
        // Each chunk is taken in as it comes, so neither a big append nor a log without line
        // breaks is held in memory whole.
        offset_ += std::uint64_t(n);
        takeIn(chunk, n, changes);
    }
    return changes;
}

void SlackHuddleLogFollower::takeIn(const char* data, qsizetype size,
                                    std::vector<HuddleLifecycle::Change>& changes) {
    const char* const end = data + size;
    while (data < end) {
        const auto* newline = static_cast<const char*>(std::memchr(data, '\n', std::size_t(end - data)));
        if (!newline) {
            if (!skippingLongLine_)
                partialLine_.append(data, end - data);
            if (partialLine_.size() > maxLineBytes) {
                if (!reportedLongLine_)
                    Log::error(QStringLiteral("Skipped a line of more than %1 bytes in %2")
                                   .arg(maxLineBytes)
                                   .arg(Log::value(path_)));
                reportedLongLine_ = true;
                partialLine_.clear();
                skippingLongLine_ = true;
            }
            return;
        }
        if (!skippingLongLine_) {
            partialLine_.append(data, newline - data);
            if (const auto event = SlackHuddleLog::event(QString::fromUtf8(partialLine_))) {
                if (auto change = lifecycle_.ingest(*event, clock_.now()))
                    changes.push_back(std::move(*change));
            }
        }
        partialLine_.clear();
        skippingLongLine_ = false;
        data = newline + 1;
    }
}

std::vector<HuddleLifecycle::Change> SlackHuddleLogFollower::poll() {
    auto changes = readNewLines();
    const auto info = attributes(path_).value_or(FileAttributes{});
    if (fd_ >= 0 && info.number == fileNumber_ && info.size >= offset_)
        return changes;
    if (reopen(false)) {
        auto more = readNewLines();
        changes.insert(changes.end(), std::make_move_iterator(more.begin()),
                       std::make_move_iterator(more.end()));
    }
    return changes;
}

namespace SlackHuddle {
bool signalsAreEnabled() {
    if (!QAMode::isActive())
        return true;
    return qgetenv("CORVANE_TEST_HUDDLE_SIGNALS") == "1";
}
} // namespace SlackHuddle

} // namespace corvane
