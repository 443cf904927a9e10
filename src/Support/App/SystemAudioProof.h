#pragma once

#include "Support/Foundation/Date.h"

#include <QString>

#include <optional>

namespace corvane {

class AppPreferences;

// Remembers that call audio was captured by this exact build, in this run and across launches:
// the only proof that capturing system audio works is audio that arrived. The evidence is kept in
// the preferences under evidenceKey as a JSON object {"identity", "observedAt"} (seconds since
// 2001-01-01 UTC); evidence of another build counts as none.
class SystemAudioProof {
public:
    static inline const QString evidenceKey = QStringLiteral("systemAudioCaptureEvidence.v1");

    // identity: the running build's (BuildIdentity::current()); absent: the proof never outlives
    // the run.
    SystemAudioProof(AppPreferences& preferences, std::optional<QString> identity);

    bool hasHistoricalCapture() const { return hasHistoricalCapture_; }
    // Stores the evidence the first time only; later captures never rewrite it.
    void recordSuccessfulCapture(Date at);

private:
    AppPreferences& preferences_;
    std::optional<QString> identity_;
    bool hasHistoricalCapture_ = false;
};

} // namespace corvane
