#pragma once

#include "Platform/DesktopOpener.h"

namespace corvane::SystemSettings {

// The desktop's settings at the pane; a pane the desktop lacks falls back once to its privacy
// settings, with an ERROR line. Whether a panel opened.
bool open(SettingsPane pane);
// The desktop's startup applications; whether they opened.
bool openLoginItems();

} // namespace corvane::SystemSettings
