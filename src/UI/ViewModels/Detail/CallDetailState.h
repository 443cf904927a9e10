#pragma once

namespace corvane {

// What the focused call detail tells the main menu about the call it shows.
struct CallDetailState {
    bool hasSummary = false;
    bool hasTranscript = false;  // at least one segment
    bool hasActionItems = false; // a summary that lists at least one
    bool hasAudio = false;       // the player has the audio open
    bool transcriptShowing = false;
    bool findBarOpen = false;
    bool canProcessAgain = false;

    bool operator==(const CallDetailState&) const = default;
};

} // namespace corvane
