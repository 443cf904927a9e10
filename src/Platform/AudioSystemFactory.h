#pragma once

#include "Platform/AudioSystem.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace corvane {

// Which audio system the application and the devtool talk to: the desktop's sound server, or
// the simulated one that tests and the QA harness drive.
enum class AudioBackend { pulse, simulated };

namespace AudioSystemFactory {

// The simulated backend when asked for: "--simulated-audio" among the arguments, or the QA variable
// CORVANE_TEST_AUDIO=simulated; the sound server otherwise.
AudioBackend choose(const QStringList& arguments);
// "pulse" or "simulated", for the log.
QString name(AudioBackend backend);
std::unique_ptr<AudioSystem> make(AudioBackend backend);

} // namespace AudioSystemFactory

} // namespace corvane
