#include "Huddle/HuddleRoster.h"

#include "Huddle/LiveAccessibilityNode.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/MainThread.h"
#include "Support/Foundation/Timestamps.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace corvane {

namespace {
constexpr double pollSeconds = 0.5;
constexpr double messagingTimeoutSeconds = 0.5;
constexpr double rediscoverySeconds = 5.0;
constexpr double searchingWalkSeconds = 3.0;
constexpr double seenWalkSeconds = 10.0;
constexpr int walkBudget = 20'000;
constexpr int structureLines = 80;

bool atLeast(const std::optional<Date>& since, Date now, double seconds) {
    return !since || secondsBetween(*since, now) >= seconds;
}
} // namespace

HuddleRoster::Environment HuddleRoster::systemEnvironment() {
    return {&Accessibility::system(), &Clock::system(), &TimerScheduler::main()};
}

void HuddleRoster::append(const QByteArray& text, const QString& path) {
    QFile file(path);
    // Append mode creates a missing file but never its folder: the call folder must be there.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        Log::error(QStringLiteral("huddle roster: could not write ") + QFileInfo(path).fileName());
        return;
    }
    (void)file.write(text);
    file.close();
}

void HuddleRoster::note(const QString& text, const QString& path, Date at) {
    append((Timestamps::string(at) + QLatin1Char(' ') + text + QLatin1Char('\n')).toUtf8(), path);
}

void HuddleRoster::note(const QString& text) {
    note(text, diagnosticsPath_, clock_.now());
}

std::shared_ptr<HuddleRoster> HuddleRoster::start(const QString& callFolder, Environment environment) {
    const QString diagnostics = callFolder + QLatin1Char('/') + diagnosticsName;
    Accessibility& accessibility = *environment.accessibility;
    const auto applications = accessibility.applications(slackIdentifier);
    auto refuse = [&](const QString& logged, const QString& noted) {
        Log::info(QStringLiteral("huddle roster: ") + logged +
                  QStringLiteral(", names and speakers are not recorded"));
        note(noted + QStringLiteral(", so no names or speakers were recorded"), diagnostics,
             environment.clock->now());
        return nullptr;
    };
    const QString untrusted =
        QStringLiteral("Corvane is not allowed to use Accessibility (Settings > Calls > Slack huddles)");
    // Slack missing from the accessibility bus may still run: with the bus disabled, or with its
    // own accessibility off.
    if (applications.empty() && !accessibility.isRunning(slackIdentifier))
        return refuse(QStringLiteral("Slack is not running"), QStringLiteral("Slack is not running"));
    if (!accessibility.isTrusted())
        return refuse(untrusted, untrusted);
    if (applications.empty())
        return refuse(
            QStringLiteral("Slack does not show itself to accessibility"),
            QStringLiteral("Slack runs but does not show itself to accessibility (it does when started "
                           "with --force-renderer-accessibility)"));
    std::shared_ptr<HuddleRoster> roster(new HuddleRoster(applications.front(), callFolder, environment));
    roster->queue_->async([roster] { roster->begin(); });
    // The poll fires every half second on the scheduler's thread; its first firing is skipped so
    // that the first tick comes one second after the start.
    std::weak_ptr<HuddleRoster> weak = roster;
    roster->timer_ = environment.scheduler->repeating(pollSeconds, [weak] {
        if (auto self = weak.lock(); self && self->firings_++ > 0)
            self->fire();
    });
    return roster;
}

HuddleRoster::HuddleRoster(AccessibilityApplication application, const QString& callFolder,
                           Environment environment)
    : accessibility_(*environment.accessibility), clock_(*environment.clock),
      queue_(std::make_shared<SerialQueue>(QStringLiteral("dev.tavlo.corvane.huddle-roster"))),
      application_(std::move(application)), journalPath_(callFolder + QLatin1Char('/') + journalName),
      diagnosticsPath_(callFolder + QLatin1Char('/') + diagnosticsName) {}

HuddleRoster::~HuddleRoster() {
    if (timer_) {
        // A timer belongs to the scheduler's thread; the last holder may be the queue.
        if (MainThread::isCurrent())
            timer_.reset();
        else
            MainThread::post([timer = std::shared_ptr<Timer>(std::move(timer_))] { timer->cancel(); });
    }
    // A queue cannot end its own thread: when the last holder was a task on it, another thread
    // waits for that task to return and then ends the queue.
    if (queue_ && queue_->isCurrent())
        std::thread([queue = std::move(queue_)]() mutable { queue.reset(); }).detach();
}

void HuddleRoster::cancelTimer() {
    if (timer_)
        timer_->cancel();
    timer_.reset();
}

void HuddleRoster::fire() {
    // Like a dispatch timer on a busy queue: firings while a tick waits or runs are coalesced.
    if (stopped_ || tickQueued_.exchange(true))
        return;
    const Date now = clock_.now();
    queue_->async([self = shared_from_this(), now] {
        self->tickQueued_ = false;
        self->tick(now);
    });
}

void HuddleRoster::begin() {
    accessibility_.setMessagingTimeout(messagingTimeoutSeconds);
    const auto manual = accessibility_.manualAccessibility(application_.element);
    if (!manual && manual.error() == AccessibilityError::notAvailable) {
        // No switch on this system: the tree is there only when Slack was started with its
        // accessibility on, and nothing is restored at the end.
        manualSwitchAvailable_ = false;
        Log::info(
            QStringLiteral("huddle roster: started, Slack's accessibility cannot be switched on from here, "
                           "names and speakers are read only when Slack runs with accessibility on"));
        note(QStringLiteral(
            "started for Slack, whose accessibility cannot be switched on from here: names and "
            "speakers are best effort and appear only when Slack runs with accessibility on "
            "(for example started with --force-renderer-accessibility)"));
        return;
    }
    manualAccessibilityWasOn_ = manual.value_or(false);
    if (!manualAccessibilityWasOn_)
        (void)accessibility_.setManualAccessibility(application_.element, true);
    const QString ending = manualAccessibilityWasOn_ ? QStringLiteral("already on")
                                                     : QStringLiteral("off and is on while recording");
    Log::info(QStringLiteral("huddle roster: started, Slack accessibility was ") + ending);
    note(QStringLiteral("started for Slack, whose accessibility tree was ") + ending);
}

void HuddleRoster::tick(Date now) {
    if (finished_)
        return;
    if (tiles_.empty() || atLeast(lastDiscovery_, now, rediscoverySeconds))
        discover(now);
    else if (!refreshSpeaking())
        discover(now);

    HuddleRosterState next;
    if (!tiles_.empty()) {
        std::vector<HuddleTile> tiles;
        tiles.reserve(tiles_.size());
        for (const auto& cached : tiles_)
            tiles.push_back(cached.tile);
        next = HuddleRosterState(tiles);
    } else {
        if (!state_ || !state_->speaker)
            return;
        next = *state_;
        next.speaker.reset();
    }

    const auto entries = next.entries(state_);
    QByteArray lines;
    for (const auto& entry : entries) {
        lines += entry.line(now);
        if (entry.kind == HuddleJournalEntry::Kind::speaker)
            ++speakerChanges_;
    }
    if (!lines.isEmpty())
        append(lines, journalPath_);
    if (!state_ || state_->participants != next.participants || state_->selfName != next.selfName) {
        Log::info(QStringLiteral("huddle roster: %1 remote participants named, self %2")
                      .arg(QString::number(next.participants.size()),
                           next.selfName ? QStringLiteral("identified") : QStringLiteral("not identified")));
    }
    if (!hasSeenASpeaker_ && next.speaker) {
        hasSeenASpeaker_ = true;
        Log::info(QStringLiteral("huddle roster: first active speaker seen"));
    }
    state_ = std::move(next);
}

bool HuddleRoster::refreshSpeaking() {
    for (auto& cached : tiles_) {
        if (cached.probes.empty())
            continue;
        bool speaking = false;
        for (const auto& probe : cached.probes) {
            const auto classes = accessibility_.classes(probe);
            if (!classes)
                return false;
            if (HuddleTileClass::marksSpeaker(*classes)) {
                speaking = true;
                break;
            }
        }
        cached.tile.isSpeaking = speaking;
    }
    return true;
}

std::vector<HuddleRoster::CachedTile> HuddleRoster::survey(const AccessibilityElementRef& window,
                                                           int& visited, QSet<QString>& classes,
                                                           bool describe) {
    const LiveAccessibilityNode root(accessibility_, window);
    HuddleSurvey<LiveAccessibilityNode> found;
    HuddleTile::collect(root, walkBudget, found);
    visited += found.visited;
    classes.unite(found.huddleClasses);
    std::vector<CachedTile> fresh;
    for (const auto* tile : found.tiles) {
        CachedTile cached{HuddleTile::read(*tile), {}};
        for (const auto* probe : HuddleTile::speakingProbes(*tile))
            cached.probes.push_back(probe->element());
        fresh.push_back(std::move(cached));
    }
    if (describe && !found.tiles.empty())
        describeOnce(HuddleTile::structure(*found.tiles.front(), structureLines));
    return fresh;
}

void HuddleRoster::discover(Date now) {
    lastDiscovery_ = now;
    std::vector<CachedTile> fresh;
    if (tileWindow_) {
        int visited = 0;
        QSet<QString> classes;
        fresh = survey(*tileWindow_, visited, classes, false);
    }
    if (fresh.empty() && atLeast(lastWholeTreeWalk_, now, state_ ? seenWalkSeconds : searchingWalkSeconds)) {
        lastWholeTreeWalk_ = now;
        tileWindow_.reset();
        const auto windows =
            accessibility_.windows(application_.element).value_or(std::vector<AccessibilityElementRef>{});
        int visited = 0;
        QSet<QString> classes;
        for (const auto& window : windows) {
            fresh = survey(window, visited, classes, !hasDescribedATile_);
            if (!fresh.empty()) {
                tileWindow_ = window;
                break;
            }
        }
        noteWalk(int(windows.size()), visited, int(fresh.size()), classes);
    }
    if (!hasLooked_ || fresh.empty() != tiles_.empty()) {
        if (fresh.empty())
            Log::info(
                QStringLiteral("huddle roster: no huddle tile is visible to accessibility (Slack builds its "
                               "tree for a few seconds, and a huddle window on another Space is invisible)"));
        else
            Log::info(QStringLiteral("huddle roster: found %1 huddle tiles").arg(fresh.size()));
    }
    if (hasLooked_ && fresh.size() != tiles_.size())
        note(QStringLiteral("%1 huddle tiles visible").arg(fresh.size()));
    hasLooked_ = true;
    tiles_ = std::move(fresh);
}

void HuddleRoster::describeOnce(const QStringList& structure) {
    if (hasDescribedATile_)
        return;
    hasDescribedATile_ = true;
    QStringList lines;
    for (const auto& line : structure)
        lines << QStringLiteral("    ") + line;
    note(QStringLiteral("first huddle tile, as accessibility shows it:\n") + lines.join(QLatin1Char('\n')));
}

void HuddleRoster::noteWalk(int windows, int visited, int tiles, const QSet<QString>& huddleClasses) {
    QString text =
        QStringLiteral("Slack shows %1 windows to accessibility, %2 elements walked, %3 huddle tiles found")
            .arg(windows)
            .arg(visited)
            .arg(tiles);
    if (tiles == 0) {
        QStringList sorted(huddleClasses.begin(), huddleClasses.end());
        std::sort(sorted.begin(), sorted.end());
        text += sorted.isEmpty() ? QStringLiteral(", no huddle classes seen")
                                 : QStringLiteral(", huddle classes seen: ") + sorted.join(QLatin1Char(' '));
    }
    if (text == lastWalkNote_)
        return;
    lastWalkNote_ = text;
    note(text);
}

void HuddleRoster::finish() {
    if (finished_)
        return;
    finished_ = true;
    stopped_ = true;
    if (state_ && state_->speaker)
        append(HuddleJournalEntry::speakerEntry(std::nullopt).line(clock_.now()), journalPath_);
    if (manualSwitchAvailable_ && !manualAccessibilityWasOn_)
        (void)accessibility_.setManualAccessibility(application_.element, false);
    if (state_) {
        Log::info(QStringLiteral("huddle roster: stopped"));
        note(QStringLiteral("stopped with %1 remote participants named and %2 speaker changes recorded")
                 .arg(state_->participants.size())
                 .arg(speakerChanges_));
    } else {
        Log::info(QStringLiteral("huddle roster: stopped without having seen a huddle tile"));
        note(QStringLiteral("stopped without having seen a huddle tile"));
    }
}

void HuddleRoster::stop() {
    stopped_ = true;
    cancelTimer();
    queue_->async([self = shared_from_this()] { self->finish(); });
}

bool HuddleRoster::stopAndWait(double seconds) {
    stopped_ = true;
    cancelTimer();
    struct Signal {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    auto signal = std::make_shared<Signal>();
    queue_->async([self = shared_from_this(), signal] {
        self->finish();
        std::lock_guard lock(signal->mutex);
        signal->finished = true;
        signal->done.notify_all();
    });
    std::unique_lock lock(signal->mutex);
    const bool inTime = signal->done.wait_for(lock, std::chrono::duration<double>(std::max(0.0, seconds)),
                                              [&] { return signal->finished; });
    if (!inTime) {
        Log::error(QStringLiteral("huddle roster: Slack did not answer within %1 seconds while stopping")
                       .arg(QString::number(seconds)));
    }
    return inTime;
}

void HuddleRoster::waitUntilIdle() {
    queue_->sync([] {});
}

} // namespace corvane
