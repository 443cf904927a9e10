#pragma once

#include "Audio/MicrophoneAuthorization.h"

namespace corvane {

class AudioSystem;

// The sound server decides what can be recorded: authorized while it answers and offers a real
// input source (its monitor sources do not count), denied otherwise. Never not determined, so
// nothing is ever asked.
MicrophoneAuthorization liveMicrophoneAuthorization(AudioSystem& audio);

} // namespace corvane
