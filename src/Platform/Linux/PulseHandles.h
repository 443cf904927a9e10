#pragma once

#include "Platform/AudioSystem.h"

#include <QString>

namespace corvane::PulseHandles {

// The handle of a named thing ("process:<key>", "source:<name>"): the same for the same name for
// the life of this program, never reused for another, never 0. Handles grow with each new name, so
// their order is the order things were first seen.
AudioObjectId forName(const QString& name);
// A handle of its own for something without a lasting name (a tap, an input stream).
AudioObjectId fresh();

} // namespace corvane::PulseHandles
