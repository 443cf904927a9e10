#pragma once

#include "Support/Config/CorvaneConfig.h"

#include <QList>
#include <QString>

namespace corvane::WatchedAppNames {

// The enabled apps' names as an "and" list ("Slack, Zoom, and Teams"), or "calls" when none is enabled.
QString list(const QList<WatchedApp>& apps);

} // namespace corvane::WatchedAppNames
