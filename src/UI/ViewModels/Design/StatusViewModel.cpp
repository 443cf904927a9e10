#include "UI/ViewModels/Design/StatusViewModel.h"

#include "Support/Foundation/L10n.h"

namespace corvane {

StatusViewModel::StatusViewModel(QObject* parent)
    : QObject(parent), badge_(badge(CallStatus::done, CallActivity::Settled{}, std::nullopt)) {}

std::optional<StatusViewModel::MarkSymbol> StatusViewModel::symbolOf(Mark mark) {
    switch (mark) {
    case Mark::recording:
        return MarkSymbol{"record.circle.fill", true};
    case Mark::waiting:
        return MarkSymbol{"pause.circle", false};
    case Mark::checkingOwnership:
        return MarkSymbol{"questionmark.circle", false};
    case Mark::notFinished:
        return MarkSymbol{"exclamationmark.circle", false};
    case Mark::none:
    case Mark::spinner:
    case Mark::attention:
        break;
    }
    return std::nullopt;
}

QString StatusViewModel::word(CallStatus status, const CallActivity& activity,
                              const std::optional<QString>& stage) {
    if (const auto activityLabel = activity.label())
        return *activityLabel;
    if (stage)
        return L10n::text(*stage);
    return label(status);
}

StatusViewModel::Badge StatusViewModel::badge(CallStatus status, const CallActivity& activity,
                                              const std::optional<QString>& stage) {
    Badge badge;
    const bool settled = activity.is<CallActivity::Settled>();
    badge.shown = !(settled && status == CallStatus::done);
    badge.word = word(status, activity, stage);
    badge.emphasized = activity.is<CallActivity::RecordingWithoutControls>() ||
                       activity.is<CallActivity::LiveRecording>() ||
                       (settled && status == CallStatus::failed);
    struct MarkOf {
        Badge& badge;
        CallStatus status;
        void operator()(const CallActivity::RecordingWithoutControls& recording) const {
            badge.mark = Mark::recording;
            if (recording.byAnotherCopy)
                badge.tooltip = L10n::text("Recorded by another copy of Corvane");
        }
        void operator()(const CallActivity::LiveRecording&) const { badge.mark = Mark::recording; }
        void operator()(const CallActivity::Waiting&) const { badge.mark = Mark::waiting; }
        void operator()(const CallActivity::CheckingOwnership&) const {
            badge.mark = Mark::checkingOwnership;
        }
        void operator()(const CallActivity::NotFinished&) const { badge.mark = Mark::notFinished; }
        void operator()(const CallActivity::Processing&) const { badge.mark = Mark::spinner; }
        void operator()(const CallActivity::Settled&) const {
            badge.mark = status == CallStatus::failed ? Mark::attention : Mark::none;
        }
    };
    std::visit(MarkOf{badge, status}, activity.value());
    return badge;
}

void StatusViewModel::set(CallStatus status, CallActivity activity, std::optional<QString> stage) {
    Badge next = badge(status, activity, stage);
    if (next == badge_)
        return;
    const Badge previous = std::exchange(badge_, std::move(next));
    emit changed(previous, badge_);
}

} // namespace corvane
