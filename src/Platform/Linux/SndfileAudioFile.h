#pragma once

#include "Platform/AudioEngine.h"

namespace corvane {

// Reads any file libsndfile knows (Ogg Opus and Vorbis, WAV, FLAC, CAF) as float frames.
class SndfileAudioFile {
public:
    // A file with no frames or no rate is refused, as is one that cannot be opened.
    static std::expected<std::unique_ptr<AudioFile>, QString> open(const QString& path);
};

} // namespace corvane
