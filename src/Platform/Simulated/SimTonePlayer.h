#pragma once

#include "Platform/AudioSystem.h"
#include "Platform/TonePlayer.h"

#include <memory>
#include <mutex>
#include <optional>

namespace corvane {

class Clock;
class SimAudioSystem;

// Plays into the simulated audio system as a process of its own ("Corvane"), so every tap that
// captures that process (a tap of everything, nothing excluded) hears the sound. A played sound
// is handed over at once, in 10 ms buffers timed from the clock's host time.
class SimTonePlayer : public TonePlayer {
public:
    SimTonePlayer(SimAudioSystem& audio, Clock& clock);
    ~SimTonePlayer() override;

    std::expected<std::unique_ptr<TonePlayback>, QString> load(const QByteArray& wave) override;

    // --- for tests ---
    // The next load fails with this text.
    void failNextLoad(QString message);
    int plays() const;
    int stops() const;
    std::optional<float> lastVolume() const;
    // The simulated process the sound comes from (noAudioObject before the first play).
    AudioProcessId process() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace corvane
