#pragma once

#include <QString>

namespace corvane::CallFolder {

// Whether a call id or an audio file name from disk, a link or the tool's output may stand for
// one entry of a folder: not empty, no "/" or NUL, not "." or "..", and no leading "." (hidden
// files, the lock files) or "-" (read as an option by other programs).
bool isSafeComponent(const QString& name);

// The files of a call folder that the application reads.
inline constexpr const char* meta = "meta.json";
inline constexpr const char* summary = "summary.json";
inline constexpr const char* summaryMarkdown = "summary.md";
inline constexpr const char* transcript = "transcript.json";
inline constexpr const char* actions = "actions.json";
inline constexpr const char* processingLock = ".processing.lock";
inline constexpr const char* recordingLock = ".recording.lock";

} // namespace corvane::CallFolder
