#pragma once

namespace corvane::cli::StopSignal {

// Catches SIGTERM and SIGINT. The handler only notes the signal; commands look at it between
// steps, so that every call folder is left in a state a later run can resume from, and the tool's
// own locks are removed on the way out.
void install();

// The signal that asked the tool to stop, or 0.
int received();
bool requested();
// 143 for SIGTERM, 130 for SIGINT.
int exitStatus();

// A descriptor that becomes readable once a stop was asked for (for event loops).
int descriptor();

} // namespace corvane::cli::StopSignal
