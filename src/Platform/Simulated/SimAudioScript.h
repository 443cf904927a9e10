#pragma once

#include "Platform/Simulated/SimAudioSystem.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/TimerScheduler.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <vector>

namespace corvane {

// Plays a scripted audio world on the simulated audio system, so that the whole application can
// be driven through a call without a sound server. The script is a JSON object:
//
//   {"devices": [{"name": "Desk Microphone", "rate": 48000, "channels": 1, "default": true}],
//    "steps": [{"at": 0.5, "do": "addProcess", "as": "zoom", "pid": 4242, "identifiers": ["us.zoom.xos"]},
//              {"at": 1, "do": "holdMicrophone", "process": "zoom"},
//              {"at": 1, "do": "play", "process": "zoom", "seconds": 5, "level": 0.3},
//              {"at": 1, "do": "speak", "seconds": 5, "level": 0.2},
//              {"at": 7, "do": "releaseMicrophone", "process": "zoom"},
//              {"at": 9, "do": "removeProcess", "process": "zoom"},
//              {"at": 30, "do": "quit"}]}
//
// "at" counts seconds from start(). "play" makes the process audible (running output and buffers
// to every tap that captures it) for the seconds; "speak" feeds the default input device; both
// deliver one buffer every 0.1 s. "quit" calls the quit action.
class SimAudioScript {
public:
    struct Step {
        double at = 0;
        QString action;
        QJsonObject arguments;
    };

    static std::expected<std::unique_ptr<SimAudioScript>, QString>
    load(const QByteArray& json, SimAudioSystem& audio, Clock& clock, TimerScheduler& timers);
    static std::expected<std::unique_ptr<SimAudioScript>, QString>
    loadFile(const QString& path, SimAudioSystem& audio, Clock& clock, TimerScheduler& timers);

    ~SimAudioScript();
    // Schedules every step; quit runs on a "quit" step.
    void start(std::function<void()> quit = {});

    // In the order they run.
    const std::vector<Step>& steps() const { return steps_; }

    static constexpr double bufferInterval = 0.1;

private:
    SimAudioScript(SimAudioSystem& audio, Clock& clock, TimerScheduler& timers);
    void run(const Step& step);
    void feed(double seconds, float level, std::function<void(const SimBuffer&)> push,
              std::function<void()> ended);
    AudioProcessId process(const Step& step) const;

    SimAudioSystem& audio_;
    Clock& clock_;
    TimerScheduler& timers_;
    std::vector<Step> steps_;
    QHash<QString, AudioProcessId> processes_;
    AudioDeviceId microphone_ = noAudioObject;
    AudioStreamFormat microphoneFormat_{48000, 1};
    std::function<void()> quit_;
    std::vector<std::unique_ptr<Timer>> timers_held_;
};

} // namespace corvane
