#pragma once

#include "Platform/AudioEngine.h"

namespace corvane {

// Reads files with libsndfile and plays through the desktop's sound server (PulseAudio, or
// PipeWire's pulse server) on the default sink, stretched by SoundTouch at rates other than 1.
class PulseAudioEngine : public AudioEngine {
public:
    std::expected<std::unique_ptr<AudioFile>, QString> openFile(const QString& path) override;
    // Each output connects when started and disconnects when stopped, so an idle player holds
    // nothing of the server.
    std::unique_ptr<AudioOutput> makeOutput() override;
};

} // namespace corvane
