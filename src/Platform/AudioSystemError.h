#pragma once

#include <QString>

#include <cstdint>

namespace corvane {

// A status returned by the audio system: 0 is success, anything else a backend's error code
// (PulseAudio's PA_ERR_* values on Linux, the simulated backend's scripted codes in tests).
using AudioStatus = std::int32_t;
inline constexpr AudioStatus audioNoError = 0;

// How the backend in use words its statuses ("No sound server is running"); none by default.
using AudioStatusWording = QString (*)(AudioStatus status);
void setAudioStatusWording(AudioStatusWording wording);
AudioStatusWording audioStatusWording();

// The error raised when an audio system call that the capture chain depends on fails.
struct AudioSystemError {
    QString operation; // "Reading stream format", "Creating the process tap", "Attaching to the mic device"
    AudioStatus status = 0;

    // "<operation> failed with Core Audio status <status>", the status in signed decimal; with a
    // backend that words its statuses, "<operation> failed: <its words>".
    // Not looked up in the string table: the same in every language.
    QString description() const {
        if (const auto wording = audioStatusWording())
            return operation + QStringLiteral(" failed: ") + wording(status);
        return operation + QStringLiteral(" failed with Core Audio status ") + QString::number(status);
    }

    bool operator==(const AudioSystemError&) const = default;
};

} // namespace corvane
