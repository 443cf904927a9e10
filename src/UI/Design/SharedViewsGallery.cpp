#include "UI/Design/SharedViewsGallery.h"

#include "Audio/LevelMonitor.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/RawValue.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DrainLine.h"
#include "UI/Design/EmptyState.h"
#include "UI/Design/FailureBlock.h"
#include "UI/Design/Foreground.h"
#include "UI/Design/HealthLine.h"
#include "UI/Design/LevelMeter.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/ProcessingSteps.h"
#include "UI/Design/StatusView.h"
#include "UI/Design/TransientNotice.h"
#include "UI/ViewModels/Design/HealthLineModel.h"
#include "UI/ViewModels/Design/TransientNoticeController.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane {

namespace {
QWidget* titled(const QString& title, QWidget* view) {
    auto* box = new QWidget;
    auto* stack = new QVBoxLayout(box);
    auto* heading = Design::plainLabel(title);
    Design::setTextRole(heading, TextRole::meta);
    Design::setForeground(heading, HierarchicalStyle::secondary);
    stack->addWidget(heading);
    stack->addWidget(view);
    return box;
}
} // namespace

SharedViewsGallery::SharedViewsGallery(Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setWindowTitle(L10n::text("Corvane shared views"));
    const auto print = [this](const QString& line) {
        if (services_.print)
            services_.print(line);
    };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setSpacing(16);
    scroll->setWidget(page);
    int row = 0;
    const auto place = [&](QWidget* box, int column, int span = 1) {
        grid->addWidget(box, row, column, 1, span, Qt::AlignTop);
        if (column + span >= 2)
            ++row;
    };

    // Meters over a monitor whose microphone never heard anything and whose call lane failed.
    monitor_ = std::make_shared<LevelMonitor>([] { return std::optional<CaptureSample>(); }, services_.clock,
                                              services_.timers);
    monitor_->supervise({LaneState::Attention::none(),
                         LaneState::Attention::captureError("The call audio track could not be started."),
                         false, false});
    const LevelMeterModel::Services meters{monitor_, &services_.preferences, &services_.clock,
                                           &services_.timers};
    auto* wide = new LevelMeter(meters, LevelMeterModel::Form::wide, "Slack", "Slack");
    wide->setMinimumWidth(260);
    addView("meter-wide", wide);
    place(titled("Level meter, wide", wide), 0);
    auto* compact = new LevelMeter(meters, LevelMeterModel::Form::compact, "Slack", "Slack");
    addView("meter-compact", compact);
    place(titled("Level meter, compact", compact), 1);

    // Status views.
    auto* statuses = new QWidget;
    auto* statusRow = new QHBoxLayout(statuses);
    const auto status = [&](const QString& name, CallStatus callStatus, CallActivity activity,
                            std::optional<QString> stage = std::nullopt) {
        auto* view = new StatusView;
        view->set(callStatus, std::move(activity), std::move(stage));
        statusRow->addWidget(view);
        addView("status-" + name, view);
    };
    status("live", CallStatus::recording, CallActivity::LiveRecording{});
    status("another-copy", CallStatus::recording, CallActivity::RecordingWithoutControls{true});
    status("transcribing", CallStatus::transcribing, CallActivity::Processing{},
           QString("Transcribing the call"));
    status("failed", CallStatus::failed, CallActivity::Settled{});
    status("done", CallStatus::done, CallActivity::Settled{});
    statusRow->addStretch(1);
    place(titled("Status views", statuses), 0, 2);

    // Processing steps, the stage begun 75 s ago.
    auto* steps = new ProcessingSteps(services_.clock, services_.timers);
    steps->set(CallStatus::transcribing,
               LiveStage{"Transcribing the call", addingSeconds(services_.clock.now(), -75),
                         LiveStage::Indicator::indeterminate, std::nullopt});
    addView("processing-steps", steps);
    place(titled("Processing steps", steps), 0, 2);

    // Failure blocks.
    const auto perform = [print](const Failure::Action& action) {
        print("perform " + rawValue(action.kind));
    };
    auto* notFinished = new FailureBlock(Failure::notFinished(), std::nullopt, {}, perform);
    addView("failure-not-finished", notFinished);
    place(titled("Failure block, not finished", notFinished), 0);
    auto* download = new FailureBlock(
        Failure::waitingForModel(Failure::ModelDownload{0.4, false}), std::nullopt,
        [print] { print("clicked " + L10n::text("Transcript is available")); }, perform);
    addView("failure-download", download);
    place(titled("Failure block, model download", download), 1);

    // Empty state with two actions.
    const auto clicked = [print](const QString& title) {
        return [print, title] { print("clicked " + title); };
    };
    auto* empty = new EmptyState(L10n::text("No summary yet"), "doc.text",
                                 L10n::text("Write notes to get a summary of this call."),
                                 {{L10n::text("Write Notes"), clicked(L10n::text("Write Notes"))},
                                  {L10n::text("Show Transcript"), clicked(L10n::text("Show Transcript"))}});
    addView("empty-state", empty);
    place(titled("Empty state", empty), 0, 2);

    // Health lines.
    const HealthLineModel::Actions open{[print] { print("open setup"); },
                                        [print] { print("open microphone settings"); }};
    auto* healths = new QWidget;
    auto* healthStack = new QVBoxLayout(healths);
    const auto health = [&](const QString& name, PillRow pillRow, HealthLine::Wording wording) {
        auto* model = new HealthLineModel(std::move(pillRow), open, this);
        models_.append(model);
        auto* line = new HealthLine(*model, wording);
        healthStack->addWidget(line);
        addView("health-" + name, line);
    };
    health("microphone-denied", PillRow::attentionRow(Lane::you, LaneState::Attention::microphoneDenied()),
           HealthLine::Wording::shortLine);
    health("verification", PillRow::verification(), HealthLine::Wording::longLine);
    health("capture-error",
           PillRow::attentionRow(
               Lane::call, LaneState::Attention::captureError("The call audio track could not be started.")),
           HealthLine::Wording::messageOnly);
    place(titled("Health lines", healths), 0, 2);

    // A transient notice with an action, shown again whenever it leaves, and a drain line.
    auto* noticeArea = new QWidget;
    noticeArea->setMinimumSize(420, 90);
    noticeArea->setAutoFillBackground(true);
    notices_ = std::make_unique<TransientNoticeController>(services_.timers, services_.screenReader);
    new TransientNoticeHost(noticeArea, *notices_);
    connect(notices_.get(), &TransientNoticeController::messageChanged, this, [this] {
        if (!notices_->message())
            showNotice();
    });
    addView("transient-notice", noticeArea);
    place(titled("Transient notice", noticeArea), 0);
    auto* drain = new DrainLine(true);
    drain->set(0.42, 8);
    drain->setMinimumWidth(200);
    addView("drain-line", drain);
    place(titled("Drain line", drain), 1);
    grid->setRowStretch(row, 1);
    showNotice();
    resize(900, 900);
}

SharedViewsGallery::~SharedViewsGallery() {
    // The views (the notice among them) go before the controller and monitor they draw.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void SharedViewsGallery::addView(const QString& name, QWidget* view) {
    views_.append({name, view});
}

void SharedViewsGallery::showNotice() {
    const auto print = services_.print;
    notices_->show({QUuid::createUuid(), L10n::text("Moved to the Trash"), L10n::text("Undo"), [print] {
                        if (print)
                            print("clicked " + L10n::text("Undo"));
                    }});
}

} // namespace corvane
