#include "UI/ViewModels/Pill/RecordingPillContent.h"

#include "Support/Foundation/Durations.h"
#include "Support/Foundation/L10n.h"

#include <algorithm>

namespace corvane::RecordingPillContent {

Row row(const Inputs& inputs) {
    if (inputs.recording)
        return Row::live;
    if (inputs.savedMoment)
        return inputs.savedMoment->outcome == SavedMoment::Outcome::finalizing ? Row::finalizing : Row::saved;
    return Row::none;
}

double clockSeconds(const Inputs& inputs, Date now) {
    if (inputs.recording)
        return inputs.recording->callID ? std::max(0.0, secondsBetween(inputs.recording->startedAt, now)) : 0;
    return inputs.savedMoment ? inputs.savedMoment->duration : 0;
}

QString secondLine(const SavedMoment& moment) {
    return moment.outcome == SavedMoment::Outcome::waitingForSetup ? L10n::text("Waiting for setup")
                                                                   : L10n::text("Writing notes…");
}

QString savedTitle(const SavedMoment& moment) {
    return L10n::filled("Saved %@", {Durations::spoken(moment.duration)});
}

QString callLabel(const Inputs& inputs) {
    const bool manual = inputs.recording ? !inputs.recording->appID.has_value()
                                         : inputs.savedMoment && inputs.savedMoment->isManual;
    if (manual)
        return L10n::text("Computer");
    return inputs.recording ? inputs.recording->sourceName
                            : (inputs.savedMoment ? inputs.savedMoment->sourceName : QString());
}

QString meterTooltip(const QString& laneLabel, const std::optional<QString>& inputDevice) {
    return L10n::filled("You · %@", {inputDevice ? *inputDevice : L10n::text("Microphone")}) + u'\n' +
           L10n::filled("%@ · call audio", {laneLabel});
}

QString meterTooltip(const Inputs& inputs) {
    const std::optional<QString> device = inputs.recording     ? inputs.recording->inputDevice
                                          : inputs.savedMoment ? inputs.savedMoment->inputDevice
                                                               : std::nullopt;
    return meterTooltip(callLabel(inputs), device);
}

QString countdownText(int seconds) {
    return L10n::filled("Stopping in %@", {Durations::clock(seconds)});
}

double drainFraction(int seconds) {
    return std::clamp(seconds / 60.0, 0.0, 1.0);
}

QString consentText(ConsentRow consent) {
    return consent == ConsentRow::copied ? L10n::text("Copied") : L10n::text("Let them know");
}

int lanesKey(const LaneState& you, const LaneState& call) {
    return int(you.muted) | int(you.isReceiving()) << 1 | int(call.isReceiving()) << 2 |
           int(call.heardAnything) << 3;
}

QString lanesDescription(const Inputs& inputs) {
    if (inputs.pillRow && inputs.pillRow->kind == PillRow::Kind::attention) {
        const auto& attention = inputs.pillRow->attention;
        switch (attention.kind()) {
        case LaneState::Attention::Kind::none:
            return {};
        case LaneState::Attention::Kind::microphoneDenied:
            return L10n::text("Microphone access is off");
        case LaneState::Attention::Kind::captureError:
            return attention.message();
        }
    }
    if (inputs.pillRow && inputs.pillRow->kind == PillRow::Kind::verification)
        return L10n::text("call audio has not been verified");
    if (inputs.you.muted)
        return L10n::filled("microphone muted in %@",
                            {inputs.recording ? inputs.recording->sourceName : QString()});
    if (inputs.you.isReceiving() && inputs.call.isReceiving())
        return L10n::text("both tracks receiving audio");
    if (inputs.call.heardAnything)
        return L10n::text("call audio silent");
    return L10n::text("no call audio yet");
}

QString accessibilityLabel(const Inputs& inputs, Date now) {
    switch (row(inputs)) {
    case Row::none:
        return L10n::text("Corvane");
    case Row::live:
        return L10n::filled("Recording %@, %@, %@",
                            {inputs.recording->sourceName, Durations::spoken(clockSeconds(inputs, now)),
                             lanesDescription(inputs)});
    case Row::finalizing:
        return L10n::filled("Recording %@, %@", {inputs.savedMoment->sourceName,
                                                 Durations::spoken(inputs.savedMoment->duration)});
    case Row::saved:
        return savedTitle(*inputs.savedMoment) + QStringLiteral(", ") + secondLine(*inputs.savedMoment);
    }
    return {};
}

} // namespace corvane::RecordingPillContent
