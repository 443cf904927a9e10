#pragma once

#include <QString>

#include <expected>

namespace corvane::CallFolder {

// The longest folder or file name the file systems take, in UTF-8 bytes.
inline constexpr qsizetype maximumNameBytes = 255;
// The longest call id the recorder makes, leaving room below the file system's limit for the
// names made from an id (a copy in the Trash, an export).
inline constexpr qsizetype maximumRecordedIdBytes = 128;

// Whether a call id or an audio file name from disk, a link or the tool's output may stand for one
// entry of a folder; the error says why not, in words that can follow "it ...": not empty, no "/",
// NUL or other control character, not "." or "..", no leading "." (hidden files, the lock files) or
// "-" (read as an option by other programs), at most `maximumNameBytes`. The application, the
// recorder and the command line tool all judge call ids by this one rule.
std::expected<void, QString> checkName(const QString& name);
bool isSafeComponent(const QString& name);

// <calls directory>/<id> for an id that passes, else a sentence naming the reason.
std::expected<QString, QString> path(const QString& callsDirectory, const QString& id);

// The files of a call folder that the application reads.
inline constexpr const char* meta = "meta.json";
inline constexpr const char* summary = "summary.json";
inline constexpr const char* summaryMarkdown = "summary.md";
inline constexpr const char* transcript = "transcript.json";
inline constexpr const char* actions = "actions.json";
inline constexpr const char* processingLock = ".processing.lock";
inline constexpr const char* recordingLock = ".recording.lock";
// The folder of the calls inside the home.
inline constexpr const char* callsFolder = "calls";

} // namespace corvane::CallFolder
