#pragma once

#include "Platform/AudioSystem.h"

#include <expected>
#include <optional>

namespace corvane {

// The typed reads of the audio system that detection and capture need, with each one's meaning of
// a failure: a list reads as empty, a text or handle as absent, a flag as false. Only the stream
// formats report their failure. Free of state; any thread.
namespace AudioProperties {

std::vector<AudioProcessId> processList(AudioSystem& audio);
QStringList identifiers(AudioSystem& audio, AudioProcessId process);
bool runsInput(AudioSystem& audio, AudioProcessId process);
bool runsOutput(AudioSystem& audio, AudioProcessId process);
std::vector<AudioDeviceId> inputDevices(AudioSystem& audio, AudioProcessId process);
// The audio process of a pid; absent when it has none or the lookup failed.
std::optional<AudioProcessId> processObject(AudioSystem& audio, std::int32_t pid);

// Absent when there is no default input device or it cannot be read.
std::optional<AudioDeviceId> defaultInputDevice(AudioSystem& audio);
// Absent when the name cannot be read; never an empty text.
std::optional<QString> deviceName(AudioSystem& audio, AudioDeviceId device);
// Fails with the operation "Reading stream format".
std::expected<AudioStreamFormat, AudioSystemError> streamFormat(AudioSystem& audio, AudioDeviceId device);
std::expected<AudioStreamFormat, AudioSystemError> tapFormat(AudioSystem& audio, AudioTapId tap);

} // namespace AudioProperties

} // namespace corvane
