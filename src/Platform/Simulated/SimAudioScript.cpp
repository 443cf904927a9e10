#include "Platform/Simulated/SimAudioScript.h"

#include "Support/Foundation/Log.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {
const QStringList knownActions{QStringLiteral("addProcess"),
                               QStringLiteral("removeProcess"),
                               QStringLiteral("holdMicrophone"),
                               QStringLiteral("releaseMicrophone"),
                               QStringLiteral("play"),
                               QStringLiteral("speak"),
                               QStringLiteral("quit")};
}

SimAudioScript::SimAudioScript(SimAudioSystem& audio, Clock& clock, TimerScheduler& timers)
    : audio_(audio), clock_(clock), timers_(timers) {}

SimAudioScript::~SimAudioScript() = default;

std::expected<std::unique_ptr<SimAudioScript>, QString>
SimAudioScript::load(const QByteArray& json, SimAudioSystem& audio, Clock& clock, TimerScheduler& timers) {
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(json, &error);
    if (!document.isObject())
        return std::unexpected(QStringLiteral("the audio script is not a JSON object: ") +
                               error.errorString());
    std::unique_ptr<SimAudioScript> script(new SimAudioScript(audio, clock, timers));
    const QJsonObject root = document.object();
    for (const auto& value : root.value(QLatin1String("devices")).toArray()) {
        const QJsonObject device = value.toObject();
        const QString name = device.value(QLatin1String("name")).toString();
        if (name.isEmpty())
            return std::unexpected(QStringLiteral("a device of the audio script has no name"));
        const AudioStreamFormat format{device.value(QLatin1String("rate")).toDouble(48000),
                                       std::uint32_t(device.value(QLatin1String("channels")).toInt(1))};
        const AudioDeviceId id = audio.addDevice(name, format);
        if (device.value(QLatin1String("default")).toBool() || script->microphone_ == noAudioObject) {
            audio.setDefaultInputDevice(id);
            script->microphone_ = id;
            script->microphoneFormat_ = format;
        }
    }
    for (const auto& value : root.value(QLatin1String("steps")).toArray()) {
        const QJsonObject step = value.toObject();
        const QString action = step.value(QLatin1String("do")).toString();
        const double at = step.value(QLatin1String("at")).toDouble(-1);
        if (!knownActions.contains(action))
            return std::unexpected(QStringLiteral("unknown step in the audio script: \"") + action +
                                   QLatin1Char('"'));
        if (!(at >= 0) || !std::isfinite(at))
            return std::unexpected(QStringLiteral("a step of the audio script has no time"));
        script->steps_.push_back({at, action, step});
    }
    std::stable_sort(script->steps_.begin(), script->steps_.end(),
                     [](const Step& a, const Step& b) { return a.at < b.at; });
    return script;
}

std::expected<std::unique_ptr<SimAudioScript>, QString>
SimAudioScript::loadFile(const QString& path, SimAudioSystem& audio, Clock& clock, TimerScheduler& timers) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("the audio script cannot be read: ") + file.errorString());
    return load(file.readAll(), audio, clock, timers);
}

void SimAudioScript::start(std::function<void()> quit) {
    quit_ = std::move(quit);
    for (const auto& step : steps_)
        timers_held_.push_back(timers_.once(step.at, [this, step] { run(step); }));
}

AudioProcessId SimAudioScript::process(const Step& step) const {
    return processes_.value(step.arguments.value(QLatin1String("process")).toString(), noAudioObject);
}

void SimAudioScript::feed(double seconds, float level, std::function<void(const SimBuffer&)> push,
                          std::function<void()> ended) {
    const int buffers = std::max(1, int(std::lround(seconds / bufferInterval)));
    auto left = std::make_shared<int>(buffers);
    // A spent feed stays scheduled and does nothing; the script is short-lived.
    timers_held_.push_back(timers_.repeating(bufferInterval, [this, left, level, push, ended] {
        if (*left <= 0)
            return;
        const auto frames = std::uint32_t(microphoneFormat_.sampleRate * bufferInterval);
        push(SimBuffer::constant(microphoneFormat_, frames, {level}, clock_.hostTimeNanos()));
        if (--*left == 0)
            ended();
    }));
}

void SimAudioScript::run(const Step& step) {
    const auto& args = step.arguments;
    if (step.action == QLatin1String("addProcess")) {
        QStringList identifiers;
        for (const auto& id : args.value(QLatin1String("identifiers")).toArray())
            identifiers << id.toString();
        processes_.insert(args.value(QLatin1String("as")).toString(),
                          audio_.addProcess(args.value(QLatin1String("pid")).toInt(), identifiers));
    } else if (step.action == QLatin1String("removeProcess")) {
        if (const auto id = process(step))
            audio_.removeProcess(id);
    } else if (step.action == QLatin1String("holdMicrophone")) {
        if (const auto id = process(step))
            audio_.setInput(id, {microphone_});
    } else if (step.action == QLatin1String("releaseMicrophone")) {
        if (const auto id = process(step))
            audio_.setInput(id, {});
    } else if (step.action == QLatin1String("play")) {
        const auto id = process(step);
        if (!id)
            return;
        audio_.setRunsOutput(id, true);
        const float level = float(args.value(QLatin1String("level")).toDouble(0.3));
        feed(
            args.value(QLatin1String("seconds")).toDouble(1), level,
            [this, id, level](const SimBuffer& buffer) {
                // Taps mix down to one channel at the simulated system's tap rate.
                audio_.play(id, SimBuffer::constant(AudioStreamFormat{48000, 1}, buffer.frames, {level},
                                                    buffer.hostTimeNanos));
            },
            [this, id] { audio_.setRunsOutput(id, false); });
    } else if (step.action == QLatin1String("speak")) {
        if (microphone_ == noAudioObject)
            return;
        feed(
            args.value(QLatin1String("seconds")).toDouble(1),
            float(args.value(QLatin1String("level")).toDouble(0.2)),
            [this](const SimBuffer& buffer) { audio_.push(microphone_, buffer); }, [] {});
    } else if (step.action == QLatin1String("quit")) {
        Log::info(QStringLiteral("audio script: quitting"));
        if (quit_)
            quit_();
    }
}

} // namespace corvane
