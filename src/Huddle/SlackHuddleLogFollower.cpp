#include "Huddle/SlackHuddleLogFollower.h"

#include "Support/QAMode.h"

#include <QFile>

#include <cerrno>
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
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Nothing of a failed read counts; the next poll reads the same bytes again.
            if (!bytes.isEmpty())
                (void)::lseek(fd_, off_t(offset_), SEEK_SET);
            return changes;
        }
        if (n == 0)
            break;
        bytes.append(chunk, n);
    }
    if (bytes.isEmpty())
        return changes;
    offset_ += std::uint64_t(bytes.size());
    partialLine_.append(bytes);
    qsizetype start = 0;
    for (qsizetype newline; (newline = partialLine_.indexOf('\n', start)) >= 0; start = newline + 1) {
        const QString line = QString::fromUtf8(partialLine_.constData() + start, newline - start);
        const auto event = SlackHuddleLog::event(line);
        if (!event)
            continue;
        if (auto change = lifecycle_.ingest(*event, clock_.now()))
            changes.push_back(std::move(*change));
    }
    partialLine_.remove(0, start);
    return changes;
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
