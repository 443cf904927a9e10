#include "UI/ViewModels/Setup/TrackTestVerdict.h"

namespace corvane {

TrackTestVerdict TrackTestVerdict::resolve(const AudioCheckResult& result, bool microphoneDenied) {
    TrackTestVerdict verdict;
    verdict.youSilent = result.microphoneHeard == false;
    verdict.callSilent = !result.callHeard;
    if (verdict.youSilent) {
        verdict.actions.push_back(Action::tryAgain);
        if (microphoneDenied)
            verdict.actions.push_back(Action::microphoneSettings);
    }
    if (verdict.callSilent) {
        verdict.actions.push_back(Action::systemAudioSettings);
        if (!verdict.youSilent)
            verdict.actions.push_back(Action::checkAgain);
    }
    return verdict;
}

} // namespace corvane
