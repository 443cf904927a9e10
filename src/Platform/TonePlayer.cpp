#include "Platform/TonePlayer.h"

#include "Platform/Linux/PulseTonePlayer.h"
#include "Platform/Simulated/SimAudioSystem.h"
#include "Platform/Simulated/SimTonePlayer.h"

namespace corvane {

std::unique_ptr<TonePlayer> TonePlayer::matching(AudioSystem& audio, Clock& clock) {
    if (auto* simulated = dynamic_cast<SimAudioSystem*>(&audio))
        return std::make_unique<SimTonePlayer>(*simulated, clock);
    return std::make_unique<PulseTonePlayer>();
}

} // namespace corvane
