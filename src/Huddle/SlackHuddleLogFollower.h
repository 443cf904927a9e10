#pragma once

#include "Huddle/HuddleLifecycle.h"
#include "Support/Foundation/Clock.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <memory>
#include <vector>

namespace corvane {

// Tails Slack's "webapp-console.log" read-only and keeps the huddle lifecycle it describes.
// Polled on the main thread; it survives the file growing, being truncated, rotated by rename or
// disappearing for a while, and never reads a line twice or loses one of the file it follows.
class SlackHuddleLogFollower {
public:
    static constexpr qint64 historyBytes = 1'048'576;
    // A longer line is no line of Slack's; it is skipped up to its line break.
    static constexpr qsizetype maxLineBytes = 65'536;

    // Follows the most recently modified log among the folders (ties: the earlier folder). The
    // last MiB of history only sets up the lifecycle; none of it is reported.
    static std::expected<std::unique_ptr<SlackHuddleLogFollower>, QString>
    create(const QStringList& directories, Clock& clock = Clock::system());

    ~SlackHuddleLogFollower();
    SlackHuddleLogFollower(const SlackHuddleLogFollower&) = delete;
    SlackHuddleLogFollower& operator=(const SlackHuddleLogFollower&) = delete;

    // The changes of the lines appended since the last poll, in the order of the lines.
    std::vector<HuddleLifecycle::Change> poll();

    const QString& path() const { return path_; }
    const HuddleLifecycle& lifecycle() const { return lifecycle_; }

private:
    SlackHuddleLogFollower(QString path, Clock& clock);
    bool reopen(bool fromHistory);
    std::vector<HuddleLifecycle::Change> readNewLines();
    void takeIn(const char* data, qsizetype size, std::vector<HuddleLifecycle::Change>& changes);
    void close();

    QString path_;
    Clock& clock_;
    int fd_ = -1;
    std::uint64_t fileNumber_ = 0;
    std::uint64_t offset_ = 0;
    QByteArray partialLine_;
    bool skippingLongLine_ = false;
    bool reportedLongLine_ = false;
    HuddleLifecycle lifecycle_;
};

namespace SlackHuddle {
// Whether the huddle log and the huddle roster are used at all: always outside QA mode; in QA mode
// only when CORVANE_TEST_HUDDLE_SIGNALS is exactly "1".
bool signalsAreEnabled();
} // namespace SlackHuddle

} // namespace corvane
