#pragma once

// What the application model runs on: the surfaces it drives (AppModel/Surfaces.h), the platform
// and neighbours it needs, and the roads later work replaces.

#include "AppModel/Surfaces.h"
#include "Audio/AudioCheckOutcome.h"
#include "Audio/CallRecorder.h"
#include "Pipeline/PipelineRunner.h"
#include "Pipeline/ProcessingIntent.h"
#include "Support/Config/ConfigError.h"
#include "Support/Config/CorvaneConfig.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AppPreferences;
class AudioSystem;
struct CallRecord;
class Clock;
class GlobalHotKey;
class HuddleRoster;
class SleepMonitor;
class TimerScheduler;
class TonePlayer;

// What the application model runs on, handed down by the application object; tests replace any
// of it. Null surfaces are silent; empty functions take the real thing or the built-in road.
struct AppModelServices {
    AudioSystem* audio = nullptr; // required
    Clock* clock = nullptr;       // null: Clock::system()
    TimerScheduler* timers = nullptr;
    AppPreferences* preferences = nullptr; // null: AppPreferences::shared()
    Notifier* notifier = nullptr;
    NoticePanels* notices = nullptr;
    ToastPanel* toast = nullptr;
    RecordingPill* pill = nullptr;
    Announcer* announcer = nullptr;
    WindowState* windows = nullptr;
    WindowActivation* activation = nullptr;
    // Free bytes on the home's volume; absent when unknown. Empty: the file system's answer.
    std::function<std::optional<qint64>()> freeBytes;
    // The running build's identity for the system-audio proof.
    std::function<std::optional<QString>()> buildIdentity;
    // Judges config.json's bytes; runs off the main thread. Empty: the command line tool.
    std::function<std::expected<ValidatedConfig, CorvaneConfig::Error>(const QByteArray&, const QString& cli)>
        validate;
    // Where Slack's log may lie. Empty: Slack's own folders.
    QStringList huddleLogDirectories;
    // Starts the huddle roster for a call folder. Empty: the accessibility roster.
    std::function<std::shared_ptr<HuddleRoster>(const QString& callFolder)> startHuddleRoster;
    // Whether setup still misses a prerequisite. Empty: the setup service's answer.
    std::function<bool()> prerequisitesAreMissing;
    PipelineRunner::Options pipeline;
    // The system-wide shortcut. Null: the desktop's (an X11 grab).
    GlobalHotKey* hotKey = nullptr;
    // Sleep and wake, and the hold that lets a recording stop first. Null: logind.
    SleepMonitor* sleepMonitor = nullptr;
    // The recorder's environment (audio and clock are filled in from above).
    CaptureEnvironment capture;
    // Plays the audio check's tone. Null: the audio system's own player.
    TonePlayer* tones = nullptr;
    // The QA fixture an audio check plays instead of listening. Empty: the QA harness's.
    std::function<std::optional<AudioCheckFixture>()> audioCheckFixture;

    // The call's roads: the gate, the call prompt, processing, the recovery sweep, the completion
    // handling, attention and the clipboard. Empty: the model's built-in one.
    std::function<bool(const std::optional<WatchedApp>& app, const QString& entry)> captureIsAllowed;
    std::function<void(const WatchedApp& app, double timeout, bool compact)> offerNotes;
    std::function<void(const QString& callID, ProcessingIntent intent, bool announcesWaiting)> process;
    std::function<void(const std::optional<QString>& only)> recover;
    std::function<void(const QList<CallRecord>& calls)> callsChanged;
    std::function<void()> refreshAttention;
    // Puts a text on the clipboard; the description says what it is ("the summary").
    std::function<void(const QString& text, const QString& description)> copy;
};

} // namespace corvane
