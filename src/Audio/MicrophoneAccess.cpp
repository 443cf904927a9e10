#include "Audio/MicrophoneAccess.h"

#include "Platform/AudioSystem.h"

namespace corvane {

MicrophoneAuthorization liveMicrophoneAuthorization(AudioSystem& audio) {
    const auto device = audio.defaultInputDevice();
    return device && *device != noAudioObject ? MicrophoneAuthorization::authorized
                                              : MicrophoneAuthorization::denied;
}

} // namespace corvane
