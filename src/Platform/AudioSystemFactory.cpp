#include "Platform/AudioSystemFactory.h"

#include "Platform/Linux/PulseAudioSystem.h"
#include "Platform/Simulated/SimAudioSystem.h"

namespace corvane::AudioSystemFactory {

AudioBackend choose(const QStringList& arguments) {
    if (arguments.contains(QStringLiteral("--simulated-audio")) ||
        qEnvironmentVariable("CORVANE_TEST_AUDIO") == QLatin1String("simulated"))
        return AudioBackend::simulated;
    return AudioBackend::pulse;
}

QString name(AudioBackend backend) {
    return backend == AudioBackend::simulated ? QStringLiteral("simulated") : QStringLiteral("pulse");
}

std::unique_ptr<AudioSystem> make(AudioBackend backend) {
    if (backend == AudioBackend::simulated) {
        setAudioStatusWording(nullptr);
        return std::make_unique<SimAudioSystem>();
    }
    // Errors then name the server's reason instead of a bare number.
    setAudioStatusWording(&PulseAudioSystem::statusText);
    return std::make_unique<PulseAudioSystem>();
}

} // namespace corvane::AudioSystemFactory
