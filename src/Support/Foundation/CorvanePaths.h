#pragma once

#include <QString>

namespace corvane::CorvanePaths {

// The data root: CORVANE_HOME when set and not empty (taken as given), else ~/Corvane.
// Evaluated anew on every call. Tests set CORVANE_HOME themselves.
QString home();

// ~/Corvane, fixed at first use.
QString defaultHome();

// Creates <home>/calls and <home>/logs; failures are ignored.
void ensureDirectories();

// True when the home, with links resolved and "." and ".." removed, is not the default home.
bool homeIsRelocated();

// The application's own data folder, apart from the data home: $XDG_DATA_HOME/Tavlo/Corvane
// (~/.local/share/Tavlo/Corvane). Holds the login scripts and the tip store.
QString applicationDataDirectory();

// <home>/calls, <home>/logs, <home>/config.json, <home>/models.
QString callsDirectory();
// <home>/cache/transcript-index: the transcripts' search index, rebuilt whenever it is missing.
QString searchIndexFile();
QString logsDirectory();
QString configFile();
QString modelsDirectory();

} // namespace corvane::CorvanePaths
