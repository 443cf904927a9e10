#include "Audio/AudioProperties.h"

namespace corvane::AudioProperties {

std::vector<AudioProcessId> processList(AudioSystem& audio) {
    return audio.processes().value_or(std::vector<AudioProcessId>{});
}

QStringList identifiers(AudioSystem& audio, AudioProcessId process) {
    return audio.processIdentifiers(process).value_or(QStringList{});
}

bool runsInput(AudioSystem& audio, AudioProcessId process) {
    return audio.processRunsInput(process).value_or(false);
}

bool runsOutput(AudioSystem& audio, AudioProcessId process) {
    return audio.processRunsOutput(process).value_or(false);
}

std::vector<AudioDeviceId> inputDevices(AudioSystem& audio, AudioProcessId process) {
    return audio.processInputDevices(process).value_or(std::vector<AudioDeviceId>{});
}

std::optional<AudioProcessId> processObject(AudioSystem& audio, std::int32_t pid) {
    auto process = audio.processForPid(pid);
    if (!process || *process == noAudioObject)
        return std::nullopt;
    return *process;
}

std::optional<AudioDeviceId> defaultInputDevice(AudioSystem& audio) {
    auto device = audio.defaultInputDevice();
    if (!device || *device == noAudioObject)
        return std::nullopt;
    return *device;
}

std::optional<QString> deviceName(AudioSystem& audio, AudioDeviceId device) {
    auto name = audio.deviceName(device);
    if (!name || name->isEmpty())
        return std::nullopt;
    return *name;
}

namespace {
std::expected<AudioStreamFormat, AudioSystemError>
reported(std::expected<AudioStreamFormat, AudioStatus> format) {
    if (!format)
        return std::unexpected(AudioSystemError{QStringLiteral("Reading stream format"), format.error()});
    return *format;
}
} // namespace

std::expected<AudioStreamFormat, AudioSystemError> streamFormat(AudioSystem& audio, AudioDeviceId device) {
    return reported(audio.inputFormat(device));
}

std::expected<AudioStreamFormat, AudioSystemError> tapFormat(AudioSystem& audio, AudioTapId tap) {
    return reported(audio.tapFormat(tap));
}

} // namespace corvane::AudioProperties
