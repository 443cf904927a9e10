#pragma once

#include "Huddle/HuddleRosterState.h"
#include "Platform/Accessibility.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/SerialQueue.h"
#include "Support/Foundation/TimerScheduler.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

// While a Slack huddle is recorded, reads from Slack's huddle window who takes part and who
// speaks, and journals it into the call folder as "huddle.jsonl", with its own observations in
// "huddle-diagnostics.log". Best effort: whatever Slack does not show to accessibility is simply
// not journaled.
//
// All work runs on the roster's serial queue; the poll timer lives on the scheduler's thread (the
// main thread) and only hands ticks to the queue, one at a time.
class HuddleRoster : public std::enable_shared_from_this<HuddleRoster> {
public:
    struct Environment {
        Accessibility* accessibility = nullptr;
        Clock* clock = nullptr;
        TimerScheduler* scheduler = nullptr;
    };
    static Environment systemEnvironment();

    static inline const QString slackIdentifier = QStringLiteral("com.tinyspeck.slackmacgap");
    static inline const QString journalName = QStringLiteral("huddle.jsonl");
    static inline const QString diagnosticsName = QStringLiteral("huddle-diagnostics.log");

    // Starts journaling into the call folder, which must exist. Absent when Slack is not running
    // or accessibility may not be used; a note in the folder says why. Call on the scheduler's
    // thread.
    static std::shared_ptr<HuddleRoster> start(const QString& callFolder,
                                               Environment environment = systemEnvironment());

    ~HuddleRoster();
    HuddleRoster(const HuddleRoster&) = delete;
    HuddleRoster& operator=(const HuddleRoster&) = delete;

    // Finishes on the queue and returns at once. Only the first stop does anything.
    void stop();
    // Finishes and waits at most that long; false (with an ERROR line) when the queue did not
    // get to it in time. At quit.
    bool stopAndWait(double seconds);
    // Waits until the queue has run what was submitted so far (tests and tools).
    void waitUntilIdle();

    // Appends the text to a file of the call folder; never creates the folder.
    static void append(const QByteArray& text, const QString& path);
    // One diagnostics record: "<time> <text>\n".
    static void note(const QString& text, const QString& path, Date at);

private:
    struct CachedTile {
        HuddleTile tile;
        std::vector<AccessibilityElementRef> probes;
    };

    HuddleRoster(AccessibilityApplication application, const QString& callFolder, Environment environment);

    void begin();
    void fire();
    void tick(Date now);
    void discover(Date now);
    bool refreshSpeaking();
    std::vector<CachedTile> survey(const AccessibilityElementRef& window, int& visited,
                                   QSet<QString>& classes, bool describe);
    void describeOnce(const QStringList& structure);
    void noteWalk(int windows, int visited, int tiles, const QSet<QString>& huddleClasses);
    void finish();
    void note(const QString& text);
    void cancelTimer();

    Accessibility& accessibility_;
    Clock& clock_;
    std::shared_ptr<SerialQueue> queue_;
    AccessibilityApplication application_;
    QString journalPath_;
    QString diagnosticsPath_;

    // On the scheduler's thread.
    std::unique_ptr<Timer> timer_;
    std::atomic<int> firings_{0};
    std::atomic<bool> tickQueued_{false};
    std::atomic<bool> stopped_{false};

    // On the queue.
    bool manualAccessibilityWasOn_ = true;
    bool manualSwitchAvailable_ = true;
    std::vector<CachedTile> tiles_;
    std::optional<AccessibilityElementRef> tileWindow_;
    std::optional<Date> lastDiscovery_;
    std::optional<Date> lastWholeTreeWalk_;
    std::optional<HuddleRosterState> state_;
    bool hasLooked_ = false;
    bool hasSeenASpeaker_ = false;
    bool hasDescribedATile_ = false;
    std::optional<QString> lastWalkNote_;
    int speakerChanges_ = 0;
    bool finished_ = false;
};

} // namespace corvane
