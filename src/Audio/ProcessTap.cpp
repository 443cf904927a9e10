#include "Audio/ProcessTap.h"

namespace corvane {

std::expected<std::unique_ptr<ProcessTap>, AudioSystemError>
ProcessTap::create(AudioSystem& audio, const AudioTapTarget& target) {
    const auto tap = audio.createTap(target);
    if (!tap)
        return std::unexpected(AudioSystemError{QStringLiteral("Creating the process tap"), tap.error()});
    if (*tap == noAudioObject)
        return std::unexpected(AudioSystemError{QStringLiteral("Creating the process tap"), -1});
    const auto format = audio.tapFormat(*tap);
    if (!format) {
        audio.destroyTap(*tap);
        return std::unexpected(AudioSystemError{QStringLiteral("Reading stream format"), format.error()});
    }
    return std::unique_ptr<ProcessTap>(new ProcessTap(audio, *tap, *format));
}

ProcessTap::~ProcessTap() {
    destroy();
}

void ProcessTap::destroy() {
    if (destroyed_)
        return;
    destroyed_ = true;
    audio_.destroyTap(tap_);
}

} // namespace corvane
