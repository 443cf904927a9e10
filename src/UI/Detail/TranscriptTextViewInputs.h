#pragma once

#include "Store/CallTranscript.h"
#include "UI/Design/TextScale.h"

#include <QString>

#include <functional>
#include <optional>

namespace corvane {

class TranscriptBuilder;

// What the call detail hands the transcript tab on every render. `following` is the detail's own
// flag: the view reads it and writes it back through `setFollowing`.
struct TranscriptTextViewInputs {
    CallTranscript transcript;
    double currentTime = 0;
    bool isPlaying = false;
    bool audioAvailable = false;
    bool visible = true;
    TextScale scale = TextScale::standard;
    std::optional<QString> disclosure;
    QString findQuery;
    std::optional<int> forcedHover;
    bool following = true;
    std::function<void(bool)> setFollowing;
    int findRequest = 0;
    int hideFindRequest = 0;
    int playSelectionRequest = 0;
    std::function<void(double)> seek;
    std::function<void(double)> restore;
    std::function<void()> toggle;
    std::function<void()> showShortcuts;
    std::function<void(bool)> findBarVisibilityChanged;
    std::function<void()> copied;
    // Alt+Down or Alt+Up moved to another speaker's turn: the speaker to say.
    std::function<void(const QString& speaker)> speakerJumped;
    // Makes the text off the main thread; null: on it, when first needed.
    TranscriptBuilder* builder = nullptr;
};

} // namespace corvane
