#pragma once

// Call folders in the states the call detail shows, a stepped stand-in for its player, and a
// harness that builds a detail controller over a real application model.
#include "CallsHomeHarness.h"

#include "Platform/Simulated/SimAudioEngine.h"
#include "Platform/Simulated/SimulatedScreenReaderStatus.h"
#include "Store/CallStore.h"
#include "Support/Setup/SetupService.h"
#include "UI/ViewModels/Detail/AudioPlayerPlayback.h"
#include "UI/ViewModels/Detail/CallDetailController.h"
#include "UI/ViewModels/Detail/DetailPlayback.h"

#include <algorithm>

namespace corvane::test {

// Plays nothing: time moves when the test says so.
class SteppedPlayback final : public DetailPlayback {
public:
    bool hasFile() const override { return source.has_value() && opens; }
    bool isPlaying() const override { return playing; }
    double duration() const override { return hasFile() ? length : 0; }
    double seconds() const override { return at; }
    std::optional<QString> error() const override { return failure; }
    float rate() const override { return speed; }
    void setRate(float r) override { speed = r; }
    PlaybackChannel channel() const override { return side; }
    void setChannel(PlaybackChannel c) override { side = c; }
    void load(const std::optional<CallAudioSource>& s) override {
        if (s == source)
            return;
        source = s;
        if (source && !opens)
            failure = QStringLiteral("The audio file could not be opened.");
        emit changed();
    }
    void togglePlayback() override {
        if (!hasFile())
            return;
        playing = !playing;
        emit changed();
    }
    void pause() override {
        if (playing) {
            playing = false;
            emit changed();
        }
    }
    void stop() override {
        ++stops;
        pause();
    }
    void seek(double s, bool andPlay) override {
        if (!hasFile())
            return;
        moveTo(s);
        if (andPlay && !playing) {
            playing = true;
            emit changed();
        }
        if (at >= length && playing) {
            playing = false;
            emit changed();
        }
    }
    void moveTo(double s) {
        at = std::clamp(s, 0.0, length);
        emit positionChanged(at);
    }

    std::optional<CallAudioSource> source;
    bool opens = true;
    bool playing = false;
    double length = 20;
    double at = 0;
    float speed = 1;
    PlaybackChannel side = PlaybackChannel::both;
    std::optional<QString> failure;
    int stops = 0;
};

inline const char* twoTurns = R"({"backend":"local","model":"ggml-large-v3-turbo-q5_0.bin","segments":[)"
                              R"({"start":0,"end":4,"speaker":"Dana","track":"system","text":"Morning!"},)"
                              R"({"start":4.5,"end":9,"speaker":"Me","track":"mic","text":"Sure."}]})";
inline const char* noSegments = R"({"backend":"local","segments":[]})";
inline const char* summaryWithItems =
    R"({"title":"Budget review","overview":"We went over the budget.","participants":["Dana","Me"],)"
    R"("notes":[],"decisions":["Keep the launch in May."],)"
    R"("actionItems":[{"owner":"Dana","task":"Send the numbers","due":"Friday"},{"owner":"Me","task":"Book the room"}],)"
    R"("openQuestions":[]})";

class CallDetailHarness : public CallsHomeHarness {
protected:
    void TearDown() override {
        detail.reset();
        CallsHomeHarness::TearDown();
    }
    // A call folder: meta.json with the status (and extra members), and the named files.
    void writeDetailCall(const QString& id, const QString& status, const QString& extra = {},
                         const char* transcript = nullptr, const char* summary = nullptr,
                         bool withAudio = false) {
        QString more = extra;
        if (withAudio)
            more += R"(,"audioFile":"audio.wav")";
        writeCall(id, status, "2026-03-14T09:00:00Z", "Budget review", more);
        const QString folder = home() + "/calls/" + id;
        if (transcript) {
            ASSERT_TRUE(writeFile(folder + "/transcript.json", transcript));
        }
        if (summary) {
            ASSERT_TRUE(writeFile(folder + "/summary.json", summary));
            ASSERT_TRUE(writeFile(folder + "/summary.md", "# Budget review\n\nWe went over the budget.\n"));
        }
        if (withAudio) {
            ASSERT_TRUE(writeFile(folder + "/audio.wav", "RIFF"));
        }
    }
    // Starts the model once, then opens a detail of the call on the tab.
    void open(const QString& id, DetailTab tab = DetailTab::summary) {
        if (!model) {
            startModel();
            waitForValidation();
        }
        reload();
        CallDetailController::Host host;
        host.model = model.get();
        host.setup = setup.get();
        host.timers = &clock;
        host.clock = &clock;
        host.announcer = &surfaces;
        host.screenReader = &screenReader;
        host.readsTranscriptOffMainThread = transcriptOffMainThread;
        host.makePlayer = [this]() -> std::unique_ptr<DetailPlayback> {
            if (engine)
                return std::make_unique<AudioPlayerPlayback>(*engine, preferences, clock);
            auto made = std::make_unique<SteppedPlayback>();
            made->opens = audioOpens;
            player = made.get();
            return made;
        };
        host.writeTab = [this](DetailTab t) { writtenTabs << t; };
        host.moveToTrash = [this] { ++trashes; };
        host.importAudio = [this] { ++imports; };
        host.openSettings = [this] { ++settingsOpened; };
        host.notify = [this](const TransientNoticeMessage& m) { notices << m.text; };
        host.turnSummariesOff = [this](std::function<void(std::optional<QString>)> done) {
            summariesOff = std::move(done);
        };
        detail = std::make_unique<CallDetailController>(std::move(host), id, tab);
    }

    SimulatedScreenReaderStatus screenReader;
    std::unique_ptr<SetupService> setup;
    std::unique_ptr<CallDetailController> detail;
    SteppedPlayback* player = nullptr;
    // Set: the detail plays through the real player on this engine.
    std::unique_ptr<SimAudioEngine> engine;
    bool audioOpens = true;
    // The transcript decoded off the main thread, as the application reads it.
    bool transcriptOffMainThread = false;
    QList<DetailTab> writtenTabs;
    int trashes = 0;
    int imports = 0;
    int settingsOpened = 0;
    QStringList notices;
    std::function<void(std::optional<QString>)> summariesOff;
};

} // namespace corvane::test
