#pragma once

#include "AppModel/Announcement.h"
#include "Audio/MicrophoneAuthorization.h"
#include "Audio/RecordingHealth.h"

#include <QList>
#include <QStringList>

namespace corvane {

struct CaptureSample;

// The health of a recording's two tracks, as supervision derives and words it.
namespace HealthRules {
RecordingHealth resolve(const CaptureSample& sample, MicrophoneAuthorization microphone, bool proofConfirmed,
                        bool muted, double verifyAfter);
QList<Announcement> announcements(const RecordingHealth& from, const RecordingHealth& to,
                                  const QString& appName);
// One INFO line per changed field.
QStringList changeLines(const RecordingHealth& from, const RecordingHealth& to);
// "none", "microphoneDenied" or captureError("message").
QString describe(const LaneState::Attention& attention);
} // namespace HealthRules

} // namespace corvane
