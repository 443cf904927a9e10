#pragma once

#include "Platform/TonePlayer.h"

namespace corvane {

// Plays through the desktop's sound server (PulseAudio, or PipeWire's pulse server) on the default
// sink, where a tap of everything hears it. Each sound has its own connection, opened when it is
// loaded so that a missing server shows as a load failure.
class PulseTonePlayer : public TonePlayer {
public:
    std::expected<std::unique_ptr<TonePlayback>, QString> load(const QByteArray& wave) override;
};

} // namespace corvane
