#pragma once

// A test against a private sound server of its own, with the Linux audio backend connected to it,
// and the waits such tests need.

#include "PulseServer.h"
#include "TestSupport.h"

#include "Audio/DeviceRecorder.h"
#include "Platform/Linux/PulseAudioSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace corvane::test {

// How long a wait for the server may take before it counts as failed: generous, for a loaded machine
// running a sanitized build; a wait that succeeds ends as soon as its condition holds.
constexpr int serverWaitMs = 30000;

inline const FakeApp callApp{"com.example.FakeCall", "fakecall", "424242"};
inline const FakeApp otherApp{"org.example.Music", "music", "515151"};

class PulseFixture : public testing::TestWithParam<SoundServerKind> {
protected:
    void SetUp() override {
        auto started = PulseServer::start(GetParam());
        ASSERT_TRUE(started) << started.error().toStdString();
        server = std::move(*started);
        server->exportToEnvironment();
        audio = std::make_unique<PulseAudioSystem>();
    }
    void TearDown() override {
        audio.reset();
        server.reset();
    }

    // The process whose identifiers include the given one, once the server reports it.
    AudioProcessId waitForProcess(const QString& identifier) {
        AudioProcessId found = noAudioObject;
        test::processEventsUntil(
            [&] {
                for (AudioProcessId process : audio->processes().value_or(std::vector<AudioProcessId>{}))
                    if (audio->processIdentifiers(process).value_or(QStringList{}).contains(identifier))
                        found = process;
                return found != noAudioObject;
            },
            serverWaitMs);
        return found;
    }

    bool waitFor(const std::function<bool()>& condition) {
        return test::processEventsUntil(condition, serverWaitMs);
    }

    // Records a device (or tap) for the given seconds of audio into a file in the home.
    std::unique_ptr<DeviceRecorder> startRecorder(const QString& label, AudioDeviceId device) {
        auto format = device == tap ? audio->tapFormat(device) : audio->inputFormat(device);
        EXPECT_TRUE(format);
        auto recorder = DeviceRecorder::create(*audio, label, device, format.value_or(AudioStreamFormat{}),
                                               test::home() + "/" + label + ".caf");
        EXPECT_TRUE(recorder);
        if (!recorder)
            return nullptr;
        auto started = (*recorder)->start([] { return true; });
        EXPECT_TRUE(started) << (started ? "" : description(started.error()).toStdString());
        return std::move(*recorder);
    }

    static double seconds(const DeviceRecorder& recorder) {
        return double(recorder.framesWritten()) / DeviceRecorder::outputRate;
    }
    // Waits until the recorder's file holds this many seconds.
    bool recordSeconds(DeviceRecorder& recorder, double until) {
        return waitFor([&] { return seconds(recorder) >= until; });
    }
    // Waits until the recorder hears something, then records the given seconds more; where in the
    // file the sound begins. A new stream can take a moment to reach a tap.
    std::optional<double> recordHeard(DeviceRecorder& recorder, double length) {
        if (!waitFor([&] { return recorder.sample().level > 0.1f; }))
            return std::nullopt;
        const double from = seconds(recorder) + 0.1;
        if (!recordSeconds(recorder, from + length))
            return std::nullopt;
        return from;
    }

    QStringList ourStreams() {
        auto listed = server->pactl({"list", "source-outputs"});
        EXPECT_TRUE(listed);
        QStringList ours;
        for (const QString& line : listed.value_or(QString()).split('\n'))
            if (line.contains("Corvane"))
                ours << line.trimmed();
        return ours;
    }

    // Our connections to the server: the process monitor's, plus one per running tap or stream.
    int ourClients() {
        auto listed = server->pactl({"list", "clients"});
        EXPECT_TRUE(listed);
        return int(listed.value_or(QString()).count("application.name = \"Corvane"));
    }

    std::unique_ptr<PulseServer> server;
    std::unique_ptr<PulseAudioSystem> audio;
    AudioTapId tap = noAudioObject;
};

} // namespace corvane::test
