#pragma once

#include <QString>

#include <cstdint>
#include <expected>

namespace corvane::cli::AudioImport {

struct Converted {
    std::int64_t frames = 0;
    double seconds = 0;
};

struct Failure {
    // Why the file cannot be read, to follow "Corvane cannot read <name>: ".
    QString reason;
    bool stopped = false;
};

// The rate and layout of every track Corvane keeps: 16 kHz mono, 16-bit PCM in a CAF file.
inline constexpr int trackRate = 16000;

// Converts an audio file into a track at `output`: through ffmpeg when it is on PATH (which reads
// nearly everything, MP3 and M4A included), otherwise, or when ffmpeg gives up, through
// libsndfile (WAV, FLAC, OGG, CAF and more). Stops early, leaving a partial output for the caller
// to remove, when the tool is asked to stop.
std::expected<Converted, Failure> convert(const QString& source, const QString& output);

} // namespace corvane::cli::AudioImport
