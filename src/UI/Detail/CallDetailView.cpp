#include "UI/Detail/CallDetailView.h"

#include "UI/Detail/ActionItemsSection.h"
#include "UI/ViewModels/Detail/ActionItemsController.h"

#include "AppModel.h"
#include "AppModel/Surfaces.h"
#include "Audio/LevelMonitor.h"
#include "Store/CallStore.h"
#include "Support/App/Tip.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/Durations.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/TimerScheduler.h"
#include "Support/Foundation/Timestamps.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/ElidedLabel.h"
#include "UI/Design/EmptyState.h"
#include "UI/Design/FailureBlock.h"
#include "UI/Design/HealthLine.h"
#include "UI/Design/LevelMeter.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/ProcessingSteps.h"
#include "UI/Design/ReadingColumn.h"
#include "UI/Design/RecordingClock.h"
#include "UI/Design/ScaledSystemButton.h"
#include "UI/Design/SegmentButton.h"
#include "UI/Design/ShapeAwareButton.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Design/SymbolRenderer.h"
#include "UI/Design/TextRole.h"
#include "UI/Design/TipView.h"
#include "UI/Design/TransientNotice.h"
#include "UI/Design/VerticalScrollArea.h"
#include "UI/Detail/PlaybackClock.h"
#include "UI/Detail/SummaryView.h"
#include "UI/Detail/TranscriptTextView.h"
#include "UI/Panels/MotionTransitions.h"
#include "UI/Panels/TransitionPlayer.h"
#include "UI/ViewModels/Calls/CallsWindowNotifications.h"
#include "UI/ViewModels/Design/HealthLineModel.h"
#include "UI/ViewModels/Design/TipController.h"
#include "UI/ViewModels/Detail/DetailPlayback.h"
#include "UI/ViewModels/Shell/FocusedCommandTargets.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedLayout>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

namespace {

constexpr double assumedWidth = 800;
// Which detail's actions the menu holds now.
const char* const publisherProperty = "corvane.detailPublisher";
constexpr int accessoryHeight = 32;
// The slider counts hundredths of a second, fine enough for its knob to glide between ticks; its
// arrows and pages step a tenth of a second and a second.
constexpr double sliderSteps = 100;

QLabel* label(const QString& text, TextRole role, QWidget* parent, std::optional<TextWeight> weight = {}) {
    auto* l = Design::plainLabel(text, parent);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Design::setTextRole(l, role, weight);
    return l;
}

// What a failure block is built from: a download's fraction moves its bar in place.
std::optional<Failure> shapeOf(std::optional<Failure> block) {
    if (block)
        block->progress.reset();
    return block;
}

QIcon symbolIcon(const QString& name, const QWidget* widget) {
    const double ratio = widget->devicePixelRatioF();
    return QIcon(QPixmap::fromImage(
        Design::renderSymbol(name, 16, ratio, widget->palette().color(QPalette::ButtonText))));
}

} // namespace

struct CallDetailView::SummaryKey {
    std::optional<Failure> block;
    std::optional<QString> detail;
    std::optional<CallDetailController::Pending> pending;
    bool showsSummary = false;
    bool showsPending = false;
    bool presented = false;
    bool leaving = false;
    std::optional<CallSummary> summary;
    std::optional<QString> error;
    bool canProcess = false;
    bool transcript = false; // a failure block's way to the transcript
    double scale = 1;
    std::optional<LiveStage> stage;
    bool operator==(const SummaryKey&) const = default;
};

struct CallDetailView::RecordingKey {
    bool recording = false;
    CallDetailController::RecordingContent content = CallDetailController::RecordingContent::stateBlock;
    std::optional<Failure> block;
    std::optional<PillRow::Kind> row;
    std::optional<QString> device;
    QString startedAt;
    double scale = 1;
    bool operator==(const RecordingKey&) const = default;
};

CallDetailView::CallDetailView(std::unique_ptr<CallDetailController> controller, Services services,
                               QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), services_(services) {
    setObjectName(QStringLiteral("call-detail"));
    if (!services_.clock)
        services_.clock = &Clock::system();
    if (!services_.timers)
        services_.timers = &TimerScheduler::main();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The window keeps its title "Calls"; the call's title and line sit under the toolbar. The
    // title is the pane's heading, its largest text.
    title_ = new Design::ElidedLabel({}, this);
    Design::setTextRole(title_, TextRole::onboardingTitle, TextWeight::semibold);
    title_->setObjectName(QStringLiteral("call-title"));
    title_->setContentsMargins(16, 8, 16, 0);
    layout->addWidget(title_);
    subtitle_ = new Design::ElidedLabel({}, this);
    Design::setTextRole(subtitle_, TextRole::meta);
    subtitle_->setObjectName(QStringLiteral("call-subtitle"));
    // A long source name gives way in the middle, so the call's length stays in view.
    subtitle_->setElideMode(Qt::ElideMiddle);
    subtitle_->setContentsMargins(16, 6, 16, 6);
    Design::setAccessible(subtitle_, QAccessible::StaticText, {});
    layout->addWidget(subtitle_);

    auto* body = new QWidget(this);
    modes_ = new QStackedLayout(body);
    recordingPage_ = new QWidget(body);
    recordingPage_->setObjectName(QStringLiteral("recording-column"));
    auto* recordingLayout = new QVBoxLayout(recordingPage_);
    recordingLayout->setContentsMargins(0, 0, 0, 0);
    recordingScroll_ = new VerticalScrollArea(recordingPage_);
    recordingScroll_->setFrameShape(QFrame::NoFrame);
    recordingLayout->addWidget(recordingScroll_);
    modes_->addWidget(recordingPage_);
    panesPage_ = new QWidget(body);
    panes_ = new QStackedLayout(panesPage_);
    modes_->addWidget(panesPage_);
    layout->addWidget(body, 1);
    buildPanes();

    accessoryBar_ = new QWidget(this);
    accessoryBar_->setObjectName(QStringLiteral("accessory-bar"));
    accessoryBar_->setFixedHeight(accessoryHeight);
    accessoryBar_->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(accessoryBar_);
    bar->setContentsMargins(16, 0, 16, 0);
    accessoryScrubber_ = makeScrubber(accessoryBar_);
    bar->addWidget(accessoryScrubber_);
    layout->addWidget(accessoryBar_);

    if (services_.toolbar)
        buildToolbar(services_.toolbar);

    CallDetailController& c = *controller_;
    connect(&c, &CallDetailController::changed, this, &CallDetailView::refresh);
    connect(&c, &CallDetailController::positionChanged, this, &CallDetailView::refreshPosition);
    connect(&c, &CallDetailController::actionsChanged, this, &CallDetailView::publishActions);
    connect(&c, &CallDetailController::actionItemsRequestedChanged, this,
            &CallDetailView::scrollToActionItems);
    // A find or a dismissal counted up: the transcript view opens or closes its bar from the counters.
    connect(&c, &CallDetailController::findRequested, this, &CallDetailView::refresh);
    connect(&c, &CallDetailController::findMatchRequested, this, [this](CallDetailActions::FindDirection d) {
        if (!transcriptView_)
            return;
        if (d == CallDetailActions::FindDirection::next)
            transcriptView_->nextMatch();
        else
            transcriptView_->previousMatch();
    });
    if (CallsWindowNotifications* notices = services_.notifications) {
        connect(notices, &CallsWindowNotifications::showSummary, this,
                [this] { controller_->chooseTab(DetailTab::summary); });
        connect(notices, &CallsWindowNotifications::showTranscript, this,
                [this] { controller_->chooseTab(DetailTab::transcript); });
        connect(notices, &CallsWindowNotifications::showActions, this,
                [this] { controller_->showActionItems(); });
        connect(notices, &CallsWindowNotifications::transcriptDrill, this,
                [this](const TranscriptDrill& drill) { controller_->drive(drill); });
    }
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            controller_->applicationBecameActive();
    });
    ReadingColumn::publish(this, ReadingColumn{assumedWidth, Design::scale(this)});
    refresh();
    publishActions();
}

CallDetailView::~CallDetailView() {
    // Nothing the closing controller says reaches a view that is going.
    controller_->disconnect(this);
    controller_->close();
    // The next call's detail may have published already: only this detail's record goes.
    if (services_.targets && services_.targets->property(publisherProperty).value<QObject*>() == this) {
        services_.targets->setProperty(publisherProperty, QVariant());
        services_.targets->publishDetail(std::nullopt);
    }
    delete toolbarAction_;
    delete toolbarControls_;
}

QWidget* CallDetailView::summaryPane() const {
    return summaryPane_;
}

// --- building

void CallDetailView::buildPanes() {
    summaryPane_ = new VerticalScrollArea(panesPage_);
    summaryPane_->setObjectName(QStringLiteral("summary-pane"));
    summaryPane_->setFrameShape(QFrame::NoFrame);
    summaryPane_->setFocusPolicy(Qt::StrongFocus);
    summaryPane_->installEventFilter(this);
    panes_->addWidget(summaryPane_);

    transcriptPane_ = new QWidget(panesPage_);
    transcriptPane_->setObjectName(QStringLiteral("transcript-pane"));
    transcriptLayout_ = new QVBoxLayout(transcriptPane_);
    transcriptLayout_->setContentsMargins(0, 0, 0, 0);
    transcriptLayout_->setSpacing(0);
    if (services_.tips) {
        // "Click any line to hear it.", once.
        tip_ = std::make_unique<TranscriptClickTip>(services_.tips);
        auto* controller = new TipController(*tip_, transcriptPane_);
        auto* card = new TipView(*controller, TipView::Form::inlineCard, transcriptPane_);
        auto* row = inReadingColumn(card, 96, transcriptPane_);
        row->setContentsMargins(0, 12, 0, 0);
        transcriptLayout_->addWidget(row);
    }
    auto* follow = new ShapeAwareButton(ShapeAwareButton::Variant::plain, L10n::text("Follow Playback"),
                                        transcriptPane_);
    Design::setTextRole(follow, TextRole::footnote);
    follow->setAccessibleName(follow->text());
    connect(follow, &QAbstractButton::clicked, this, [this] { controller_->setFollowing(true); });
    followCapsule_ = follow;
    provenance_ = label({}, TextRole::footnote, transcriptPane_);
    provenance_->setObjectName(QStringLiteral("provenance"));
    provenance_->setForegroundRole(QPalette::PlaceholderText);
    transcriptLayout_->addStretch(1);
    transcriptLayout_->addWidget(follow, 0, Qt::AlignHCenter);
    transcriptLayout_->addWidget(inReadingColumn(provenance_, 96, transcriptPane_));
    panes_->addWidget(transcriptPane_);
}

QSlider* CallDetailView::makeScrubber(QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QStringLiteral("scrubber"));
    slider->setSingleStep(int(sliderSteps / 10));
    slider->setPageStep(int(sliderSteps));
    slider->setAccessibleName(L10n::text("Playback position"));
    connect(slider, &QSlider::sliderMoved, this, [this](int value) {
        if (DetailPlayback* player = controller_->player())
            player->seek(value / sliderSteps, false);
    });
    connect(slider, &QSlider::actionTriggered, this, [this, slider](int action) {
        if (action == QAbstractSlider::SliderMove || action == QAbstractSlider::SliderNoAction)
            return;
        if (DetailPlayback* player = controller_->player())
            player->seek(slider->sliderPosition() / sliderSteps, false);
    });
    connect(slider, &QSlider::sliderPressed, this, [this] { controller_->setScrubbing(true); });
    connect(slider, &QSlider::sliderReleased, this, [this] { controller_->setScrubbing(false); });
    return slider;
}

void CallDetailView::buildToolbar(QToolBar* toolbar) {
    toolbar_ = toolbar;
    auto* controls = new QWidget(toolbar);
    controls->setObjectName(QStringLiteral("call-detail-toolbar"));
    toolbarControls_ = controls;
    controls->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);

    picker_ = new QWidget(controls);
    picker_->setMinimumWidth(190);
    Design::setAccessible(picker_, QAccessible::PageTabList, L10n::text("View"));
    auto* segments = new QHBoxLayout(picker_);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(2);
    tabs_ = new QButtonGroup(picker_);
    tabs_->setExclusive(true);
    for (DetailTab tab : allDetailTabs) {
        auto* segment = new SegmentButton(L10n::text(rawValue(tab)), picker_);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // With the text of the detail, so both names fit at any scale.
        Design::setTextRole(segment, TextRole::body);
        segment->setAccessibleName(segment->text());
        tabs_->addButton(segment, int(tab));
        segments->addWidget(segment);
    }
    // Toggled, not clicked: a screen reader's only action on a checkable segment is its toggle.
    connect(tabs_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            controller_->chooseTab(DetailTab(id));
    });
    row->addWidget(picker_);
    row->addStretch(1);

    play_ = new QToolButton(controls);
    play_->setObjectName(QStringLiteral("play"));
    play_->setAutoRaise(true);
    play_->setIconSize(QSize(16, 16));
    playSymbol_ = new SymbolImage(Symbol{QStringLiteral("play.fill"), std::nullopt, Symbol::Tone::inherited},
                                  std::nullopt, TextWeight::regular, play_);
    playSymbol_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont symbolFont = playSymbol_->font();
    symbolFont.setPixelSize(16);
    playSymbol_->setFont(symbolFont);
    auto* centred = new QHBoxLayout(play_);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addWidget(playSymbol_, 0, Qt::AlignCenter);
    connect(play_, &QToolButton::clicked, this, [this] { controller_->playPause(); });
    row->addWidget(play_);
    scrubber_ = makeScrubber(controls);
    row->addWidget(scrubber_);
    clock_ = new PlaybackClock(controls);
    clock_->setObjectName(QStringLiteral("clock"));
    clock_->setAutoRaise(true);
    Design::setTextRole(clock_, TextRole::meta);
    connect(clock_, &QToolButton::clicked, this, [this] { controller_->toggleRemaining(); });
    row->addWidget(clock_);

    menuButton_ = new QToolButton(controls);
    menuButton_->setObjectName(QStringLiteral("call-actions"));
    menuButton_->setAutoRaise(true);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setIcon(symbolIcon(QStringLiteral("ellipsis"), menuButton_));
    menuButton_->setToolTip(L10n::text("Call actions"));
    menuButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    menuButton_->setAccessibleName(L10n::text("Call actions"));
    menu_ = new QMenu(menuButton_);
    CallDetailController& c = *controller_;
    const auto icon = [this](const char* name) {
        return Design::menuIcon(QString::fromLatin1(name), menuButton_->palette());
    };
    copySummary_ = menu_->addAction(icon("doc.on.doc"), L10n::text("Copy Summary"), &c,
                                    &CallDetailController::copySummary);
    copyTranscript_ =
        menu_->addAction(L10n::text("Copy Transcript"), &c, &CallDetailController::copyTranscript);
    copyChecklist_ = menu_->addAction(icon("checklist"), L10n::text("Copy as Checklist"), &c,
                                      &CallDetailController::copyChecklist);
    // Linux has no share sheet: the notes are saved where the user says.
    export_ = menu_->addAction(icon("square.and.arrow.up"), L10n::text("Share…"), this,
                               &CallDetailView::exportSummary);
    reveal_ =
        menu_->addAction(L10n::text("Reveal in Finder"), &c, &CallDetailController::revealInFileManager);
    processAgain_ = menu_->addAction(icon("arrow.clockwise"), L10n::text("Process Again"), &c,
                                     &CallDetailController::processAgain);
    menu_->addSeparator();
    trash_ =
        menu_->addAction(icon("trash"), L10n::text("Move to Trash"), &c, &CallDetailController::moveToTrash);
    connect(menu_, &QMenu::aboutToShow, this, &CallDetailView::refreshMenu);
    menuButton_->setMenu(menu_);
    row->addWidget(menuButton_);
    toolbarAction_ = toolbar->addWidget(controls);
}

// --- drawing

void CallDetailView::refresh() {
    if (refreshing_)
        return;
    refreshing_ = true;
    const CallDetailController& c = *controller_;
    title_->setFullText(c.title());
    Design::setAccessible(title_, QAccessible::Heading, c.title());
    subtitle_->setFullText(c.subtitle());
    const bool recording = c.record().meta.status == CallStatus::recording;
    modes_->setCurrentWidget(recording ? recordingPage_ : panesPage_);
    if (recording) {
        refreshRecordingColumn();
    } else {
        // Each pane is built when it first shows, then kept current while the other shows: a call
        // opened on its transcript takes the transcript's text in first.
        refreshTranscriptPane();
        const bool transcriptTab =
            c.transcriptShowing() || (c.tab() == DetailTab::transcript && c.transcriptLoading());
        if (!transcriptTab || summaryKey_)
            refreshSummaryPane();
        panes_->setCurrentWidget(c.transcriptShowing() ? transcriptPane_
                                                       : static_cast<QWidget*>(summaryPane_));
    }
    accessoryBar_->setVisible(c.showsAccessoryBar());
    if (services_.noticeHost)
        services_.noticeHost->setBottomAccessoryHeight(this, c.showsAccessoryBar() ? accessoryHeight : 0);
    refreshToolbar();
    refreshMenu();
    refreshPosition(c.player() ? c.player()->seconds() : 0);
    refreshing_ = false;
}

void CallDetailView::refreshSummaryPane() {
    const CallDetailController& c = *controller_;
    const TextScale scale = Design::scale(this);
    const std::optional<Failure> block = c.stateBlock();
    SummaryKey key{shapeOf(block),      c.recoveryDetail(),       block ? std::nullopt : c.pending(),
                   c.showsSummary(),    c.showsPending(),         c.summaryPresented(),
                   c.pendingLeaving(),  c.record().summary,       c.errorLine(),
                   c.canProcessAgain(), block && c.hasSegments(), scale.factor(),
                   c.processingStage()};
    // A tick saves and changes the state under the checklist, which follows it without a rebuild.
    if (checklist_)
        checklist_->setState(c.actions());
    if (summaryKey_ && *summaryKey_ == key) {
        if (summaryBlock_ && block)
            summaryBlock_->model().setFailure(*block);
        return;
    }
    if (arriveInPlace(key)) {
        *summaryKey_ = key;
        return;
    }
    // The pending message that was shown fades out where it stands once a summary comes to take
    // its place.
    const bool pendingFades =
        summaryKey_ && summaryKey_->showsPending && !summaryKey_->leaving && key.leaving;
    summaryKey_ = std::make_unique<SummaryKey>(key);

    const int scrolled = summaryPane_->verticalScrollBar()->value();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("summary-content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (block) {
        std::function<void()> toTranscript;
        if (c.hasSegments())
            toTranscript = [this] { controller_->chooseTab(DetailTab::transcript); };
        auto* failure =
            new FailureBlock(*block, key.detail, toTranscript,
                             [this](const Failure::Action& action) { controller_->perform(action); });
        failure->setObjectName(QStringLiteral("state-block"));
        summaryBlock_ = failure;
        column->addSpacing(int(32 * scale.factor()));
        column->addWidget(inReadingColumn(failure, 40, content));
    }
    // The summary and the pending message share the top of the pane, the summary behind.
    auto* overlay = new QWidget(content);
    auto* stack = new QGridLayout(overlay);
    stack->setContentsMargins(0, 0, 0, 0);
    column->addWidget(overlay);
    if (key.showsSummary && key.summary) {
        SummaryView::Inputs inputs;
        inputs.summary = *key.summary;
        inputs.ownerName = c.ownerName();
        inputs.disclosure = c.disclosure();
        inputs.sectionsVisible = key.presented;
        inputs.processAgain = [this] { controller_->processAgain(); };
        inputs.canProcess = key.canProcess;
        inputs.scale = scale;
        inputs.actionItems = [this](QWidget* parent) { return makeActionItems(parent); };
        auto* summary = new SummaryView(inputs, overlay);
        summary->setObjectName(QStringLiteral("summary"));
        stack->addWidget(summary, 0, 0, Qt::AlignTop);
        summaryView_ = summary;
    }
    if (key.showsPending && key.pending) {
        auto* pending = new QWidget(overlay);
        pending->setObjectName(QStringLiteral("pending-message"));
        auto* padded = new QVBoxLayout(pending);
        padded->setContentsMargins(0, 40, 0, 0);
        padded->addWidget(makePending(*key.pending, pending));
        stack->addWidget(pending, 0, 0, Qt::AlignTop);
        pendingView_ = pending;
        // Fading out over an arriving summary: kept in place, no longer read out.
        if (key.leaving) {
            if (!pendingFades)
                MotionEffect::of(pending)->setLook(MotionEffect::Layer::transition, {0, {}, 1});
            Design::hideFromAccessibility(pending);
        }
    }
    if (key.error) {
        auto* error = label(*key.error, TextRole::body, content);
        error->setObjectName(QStringLiteral("error-line"));
        error->setContentsMargins(24, 24, 24, 24);
        Design::setAccessible(error, QAccessible::StaticText, *key.error);
        column->addWidget(error);
    }
    column->addStretch(1);
    delete summaryPane_->replaceContent(content);
    summaryPane_->verticalScrollBar()->setValue(scrolled);
    if (pendingFades && pendingView_) {
        content->show();
        fadePendingOut();
    }
}

bool CallDetailView::arriveInPlace(const SummaryKey& key) {
    if (!summaryKey_ || !summaryView_)
        return false;
    // Only the arrival's own steps: the sections shown, the pending message leaving and gone.
    SummaryKey before = *summaryKey_;
    before.presented = key.presented;
    before.leaving = key.leaving;
    before.showsPending = key.showsPending;
    before.pending = key.pending;
    const bool pendingShows = key.showsPending && key.pending;
    if (!(before == key) || (pendingShows && !pendingView_))
        return false;
    if (pendingView_ && key.leaving && !summaryKey_->leaving) {
        // Fades where it stands, under the sections rising into the pane.
        Design::hideFromAccessibility(pendingView_);
        fadePendingOut();
    }
    summaryView_->setSectionsVisible(key.presented);
    if (pendingView_ && !pendingShows)
        delete pendingView_.data();
    return true;
}

QWidget* CallDetailView::makePending(const CallDetailController::Pending& pending, QWidget* parent) {
    using Kind = CallDetailController::Pending::Kind;
    if (pending.kind == Kind::processing) {
        auto* steps = new ProcessingSteps(*services_.clock, *services_.timers, parent);
        steps->setObjectName(QStringLiteral("processing-steps"));
        const CallRecord& record = controller_->record();
        steps->set(record.meta.status, controller_->processingStage());
        return inReadingColumn(steps, 40, parent);
    }
    QList<EmptyState::Action> actions;
    for (const CallDetailController::PendingButton& button : pending.buttons)
        actions.append({button.title, [this, button] { controller_->run(button); }, button.prominent,
                        button.destructive});
    auto* empty = new EmptyState(pending.title, pending.symbol, pending.description, actions, parent);
    empty->setObjectName(QStringLiteral("pending"));
    const QList<ScaledSystemButton*> buttons = empty->buttons();
    for (int i = 0; i < buttons.size() && i < pending.buttons.size(); ++i)
        buttons[i]->setEnabled(pending.buttons[i].enabled);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 40, 0, 0);
    layout->addWidget(empty, 0, Qt::AlignHCenter | Qt::AlignTop);
    return row;
}

QWidget* CallDetailView::makeActionItems(QWidget* parent) {
    ActionItemsController* checklist = controller_->makeChecklist(nullptr);
    if (!checklist)
        return nullptr;
    QWidget* section = ActionItemsSection::factory(*checklist)(parent);
    // The checklist lives and goes with the widget that draws it.
    checklist->setParent(section);
    checklist_ = checklist;
    return section;
}

void CallDetailView::refreshTranscriptPane() {
    const CallDetailController& c = *controller_;
    if (!c.hasSegments()) {
        delete transcriptView_;
        transcriptView_ = nullptr;
        return;
    }
    DetailPlayback* player = c.player();
    TranscriptTextView::Inputs inputs;
    inputs.transcript = *c.transcript();
    inputs.currentTime = player ? player->seconds() : 0;
    inputs.isPlaying = player && player->isPlaying();
    inputs.audioAvailable = c.hasAudio();
    inputs.visible = c.transcriptShowing();
    inputs.scale = Design::scale(this);
    inputs.disclosure = c.disclosure();
    inputs.findQuery = c.findQuery();
    inputs.forcedHover = c.forcedHover();
    inputs.following = c.following();
    inputs.setFollowing = [this](bool following) { controller_->setFollowing(following); };
    inputs.playSelectionRequest = c.playSelectionRequest();
    inputs.findRequest = c.findRequest();
    inputs.hideFindRequest = c.hideFindRequest();
    inputs.speakerJumped = [this](const QString& speaker) { controller_->announceSpeaker(speaker); };
    inputs.seek = [this](double seconds) {
        if (DetailPlayback* p = controller_->player())
            p->seek(seconds, true);
    };
    inputs.restore = [this](double seconds) {
        if (DetailPlayback* p = controller_->player()) {
            p->pause();
            p->seek(seconds, false);
        }
    };
    inputs.toggle = [this] { controller_->playPause(); };
    inputs.showShortcuts = [this] { controller_->showShortcuts(); };
    inputs.findBarVisibilityChanged = [this](bool open) { controller_->setFindBarOpen(open); };
    inputs.copied = [this] { controller_->noticeCopied(); };
    inputs.builder = services_.transcripts;
    if (!transcriptView_) {
        transcriptView_ = new TranscriptTextView(inputs, transcriptPane_);
        transcriptView_->setObjectName(QStringLiteral("transcript"));
        // Under the tip, in place of the stretch that held the place.
        const int at = tip_ ? 1 : 0;
        transcriptLayout_->insertWidget(at, transcriptView_, 1);
        if (QLayoutItem* spacer = transcriptLayout_->itemAt(at + 1); spacer && spacer->spacerItem())
            delete transcriptLayout_->takeAt(at + 1);
    } else {
        transcriptView_->update(inputs);
    }
    followCapsule_->setVisible(!c.following() && inputs.isPlaying);
    const auto line = c.provenance();
    provenance_->setVisible(line.has_value());
    provenance_->setText(line.value_or(QString()));
    provenance_->setAccessibleName(line.value_or(QString()));
}

void CallDetailView::refreshRecordingColumn() {
    const CallDetailController& c = *controller_;
    const CallDetailController::RecordingContent content = c.recordingContent();
    const std::optional<Failure> block =
        content == CallDetailController::RecordingContent::stateBlock ? c.stateBlock() : std::nullopt;
    RecordingKey key{true,
                     content,
                     shapeOf(block),
                     c.pillRowKind(),
                     c.inputDevice(),
                     c.record().meta.startedAt,
                     Design::scale(this).factor()};
    if (recordingKey_ && *recordingKey_ == key) {
        if (recordingBlock_ && block)
            recordingBlock_->model().setFailure(*block);
        // A new problem of the same kind keeps the line and says the new one.
        if (const auto& row = c.model().pillRow(); healthLine_ && row && row->isHealth())
            healthLine_->setRow(*row);
        return;
    }
    recordingKey_ = std::make_unique<RecordingKey>(key);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 32, 0, 40);
    if (content == CallDetailController::RecordingContent::stateBlock) {
        if (block) {
            auto* failure =
                new FailureBlock(*block, c.recoveryDetail(), {},
                                 [this](const Failure::Action& action) { controller_->perform(action); });
            failure->setObjectName(QStringLiteral("state-block"));
            recordingBlock_ = failure;
            layout->addWidget(inReadingColumn(failure, 40, page));
        }
    } else {
        layout->addWidget(inReadingColumn(makeLiveColumn(content, page), 0, page));
    }
    layout->addStretch(1);
    delete recordingScroll_->replaceContent(page);
}

QWidget* CallDetailView::makeLiveColumn(CallDetailController::RecordingContent content, QWidget* parent) {
    using Content = CallDetailController::RecordingContent;
    const CallDetailController& c = *controller_;
    const auto spacings = CallDetailController::liveSpacings(Design::scale(this).factor());
    const QString source = c.record().meta.source.name;
    auto* column = new QWidget(parent);
    column->setObjectName(QStringLiteral("live-column"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(spacings.blocks));

    auto* heading = new QWidget(column);
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->setSpacing(int(spacings.heading));
    auto* glyph =
        new SymbolImage(Symbol{QStringLiteral("record.circle.fill"), std::nullopt, Symbol::Tone::live},
                        SymbolRole::liveGlyph, TextWeight::semibold, heading);
    // The role goes before the text: setting the text may already make the accessible interface.
    auto* title = new Design::ElidedLabel({}, heading);
    Design::setTextRole(title, TextRole::readingLede, TextWeight::semibold);
    Design::setAccessible(title, QAccessible::Heading, L10n::filled("Recording %@", {source}));
    title->setFullText(L10n::filled("Recording %@", {source}));
    headingRow->addStretch(1);
    headingRow->addWidget(glyph);
    headingRow->addWidget(title);
    headingRow->addStretch(1);
    layout->addWidget(heading);

    const auto clock = [&] {
        const Date since = Timestamps::date(c.record().meta.startedAt).value_or(Date::min());
        auto* running = new RecordingClock(since, *services_.clock, *services_.timers, column);
        running->setObjectName(QStringLiteral("live-clock"));
        Design::setTextRole(running, TextRole::readingBody);
        layout->addWidget(running, 0, Qt::AlignHCenter);
    };
    const auto meta = [&](const QString& text, bool secondary) {
        auto* line = label(text, TextRole::meta, column);
        line->setAlignment(Qt::AlignHCenter);
        if (secondary)
            line->setForegroundRole(QPalette::PlaceholderText);
        Design::setAccessible(line, QAccessible::StaticText, text);
        layout->addWidget(line);
        return line;
    };

    if (content == Content::live) {
        clock();
        AppModel& model = c.model();
        auto* meters = new QWidget(column);
        auto* meterLayout = new QVBoxLayout(meters);
        meterLayout->setContentsMargins(0, 0, 0, 0);
        meterLayout->setSpacing(int(spacings.meters));
        LevelMeterModel::Services meterServices;
        meterServices.monitor = model.levelMonitorHandle();
        meterServices.preferences = services_.preferences;
        meterServices.clock = services_.clock;
        meterServices.timers = services_.timers;
        meterLayout->addWidget(
            new LevelMeter(meterServices, LevelMeterModel::Form::wide, source, source, meters));
        if (const auto& row = model.pillRow(); row && row->isHealth()) {
            auto* health = new HealthLineModel(*row, HealthLineModel::actionsOver(model), meters);
            healthLine_ = health;
            auto* line = new HealthLine(*health, HealthLineModel::Wording::longLine, meters);
            Design::setTextRole(line, TextRole::meta);
            meterLayout->addWidget(line);
        }
        layout->addWidget(meters);
        if (const auto device = c.inputDevice()) {
            auto* line = new Design::ElidedLabel(*device, column);
            Design::setTextRole(line, TextRole::meta);
            line->setAlignment(Qt::AlignHCenter);
            line->setForegroundRole(QPalette::PlaceholderText);
            Design::setAccessible(line, QAccessible::StaticText, *device);
            layout->addWidget(line);
        }
        auto* stop = new ScaledSystemButton(ScaledSystemButton::Kind::bordered, L10n::text("Stop"), column);
        stop->setIcon(symbolIcon(QStringLiteral("stop.fill"), stop));
        stop->setAccessibleName(L10n::text("Stop"));
        connect(stop, &QAbstractButton::clicked, this, [this] { controller_->stopRecording(); });
        layout->addWidget(stop, 0, Qt::AlignHCenter);
        auto* notice = new ShapeAwareButton(ShapeAwareButton::Variant::link,
                                            L10n::text("Copy Notice for the Thread"), column);
        Design::setTextRole(notice, TextRole::meta);
        notice->setAccessibleName(notice->text());
        connect(notice, &QAbstractButton::clicked, this, [this] { controller_->copyRecordingNotice(); });
        layout->addWidget(notice, 0, Qt::AlignHCenter);
    } else if (content == Content::observedByAnotherCopy) {
        clock();
        meta(L10n::text("Recorded by another copy of Corvane"), false);
    }
    meta(L10n::text("Notes will be written when the call ends."), true);
    return column;
}

void CallDetailView::refreshToolbar() {
    if (!toolbarControls_)
        return;
    const CallDetailController& c = *controller_;
    const CallDetailController::Toolbar plan = c.toolbar();
    picker_->setVisible(plan.picker);
    if (QAbstractButton* segment = tabs_->button(int(c.tab())); segment && !segment->isChecked()) {
        // Following the controller is no choice of the user's.
        const QSignalBlocker quiet(tabs_);
        segment->setChecked(true);
    }
    play_->setVisible(plan.playback);
    clock_->setVisible(plan.playback);
    scrubber_->setVisible(plan.playback && plan.scrubberWidth);
    if (plan.scrubberWidth)
        scrubber_->setFixedWidth(*plan.scrubberWidth);
    const bool playing = c.player() && c.player()->isPlaying();
    const QString playTitle = L10n::text(playing ? "Pause" : "Play");
    const QString symbol = playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    if (playSymbol_->symbol().name != symbol) {
        const QPixmap before = pictureOf(playSymbol_);
        playSymbol_->setSymbol(Symbol{symbol, std::nullopt, Symbol::Tone::inherited});
        playReplacement(playSymbol_, before, ReplaceEffect::offUp, DisplayOptions::current().reducesMotion);
    }
    clock_->fitDuration(c.player() ? c.player()->duration() : 0);
    play_->setToolTip(playTitle);
    play_->setAccessibleName(playTitle);
    for (QSlider* slider : {scrubber_, accessoryScrubber_})
        slider->setRange(0, int(std::lround(plan.rangeEnd * sliderSteps)));
}

void CallDetailView::refreshMenu() {
    if (!toolbarControls_)
        return;
    const CallDetailState state = controller_->detailState();
    const bool listed = controller_->isListed();
    copySummary_->setEnabled(listed && state.hasSummary);
    copyTranscript_->setEnabled(listed && state.hasTranscript);
    copyChecklist_->setEnabled(listed && state.hasActionItems);
    export_->setEnabled(listed && controller_->exportFile().has_value());
    reveal_->setEnabled(listed);
    processAgain_->setEnabled(state.canProcessAgain);
    trash_->setEnabled(controller_->canMoveToTrash());
}

void CallDetailView::refreshPosition(double seconds) {
    // Ten times a second while playing: only what the new position changes is set and drawn.
    const CallDetailController& c = *controller_;
    const bool playing = c.player() && c.player()->isPlaying();
    const auto setText = [](QWidget* widget, auto setter, auto getter, const QString& text) {
        if ((widget->*getter)() != text)
            (widget->*setter)(text);
    };
    const QString spoken = c.positionValue(seconds);
    // Between ticks the knob glides to the new position; a seek, the first position and the
    // user's hold land at once.
    const std::optional<Motion> glide = glide_.change(c.scrubbing() ? std::nullopt : std::optional(seconds),
                                                      DisplayOptions::current().reducesMotion);
    for (QSlider* slider : {toolbarControls_ ? scrubber_ : nullptr, accessoryScrubber_}) {
        if (!slider)
            continue;
        if (!slider->isSliderDown())
            glideScrubber(slider, int(std::lround(seconds * sliderSteps)), glide, playing);
        setText(slider, &QWidget::setAccessibleDescription, &QWidget::accessibleDescription, spoken);
    }
    if (toolbarControls_) {
        const QString text = c.clockText(seconds);
        clock_->setClockText(text);
        setText(clock_, &QWidget::setAccessibleName, &QWidget::accessibleName,
                L10n::text(c.showRemaining() ? "Remaining time" : "Elapsed time"));
        setText(clock_, &QWidget::setAccessibleDescription, &QWidget::accessibleDescription, text);
    }
    if (transcriptView_ && c.transcriptShowing() && !refreshing_)
        transcriptView_->updatePosition(seconds);
}

void CallDetailView::glideScrubber(QSlider* slider, int value, std::optional<Motion> glide, bool playing) {
    TransitionPlayer& player = TransitionPlayer::shared();
    const auto pixel = [slider](int v) {
        return QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), v, slider->width());
    };
    const int from = slider->value();
    // A step of less than two pixels is all a glide would show: the knob takes it at once.
    if (!glide || std::abs(pixel(value) - pixel(from)) < 2) {
        player.stop(slider, "glide");
        // While it plays, the handle moves when it reaches another pixel.
        if (value != from && (!playing || pixel(value) != pixel(from))) {
            const QSignalBlocker blocker(slider);
            slider->setValue(value);
        }
        return;
    }
    QPointer<QSlider> guarded(slider);
    player.run(slider, "glide", MotionTiming::of(*glide), [guarded, from, value](double t) {
        if (!guarded || guarded->isSliderDown())
            return;
        const QSignalBlocker blocker(guarded.data());
        guarded->setValue(int(std::lround(from + (value - from) * t)));
    });
}

void CallDetailView::fadePendingOut() {
    const bool reduce = DisplayOptions::current().reducesMotion;
    playTransition(pendingView_, {Motion::policy(Motion::exit, reduce), 0, 1, 0, {}, {}, 1, 1});
}

void CallDetailView::publishActions() {
    if (!services_.targets)
        return;
    CallDetailActions actions = controller_->detailActions();
    actions.shareSummary = [self = QPointer(this)](const CallSummaryExport&) {
        if (self)
            self->exportSummary();
    };
    services_.targets->setProperty(publisherProperty, QVariant::fromValue<QObject*>(this));
    services_.targets->publishDetail(std::move(actions));
}

void CallDetailView::scrollToActionItems() {
    if (!controller_->actionItemsRequested() || controller_->transcriptShowing() ||
        !summaryPane_->isVisible())
        return;
    controller_->takeActionItemsRequest();
    if (QWidget* items = summaryPane_->findChild<QWidget*>(QStringLiteral("action-items")))
        summaryPane_->verticalScrollBar()->setValue(items->mapTo(summaryPane_->widget(), QPoint(0, 0)).y());
}

void CallDetailView::exportSummary() {
    const auto file = controller_->exportFile();
    if (!file)
        return;
    auto* dialog = new QFileDialog(this, L10n::text("Share…"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(QStringLiteral("summary.md"));
    connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString& path) { controller_->exportSummary(path); });
    dialog->open();
}

// --- input

bool CallDetailView::event(QEvent* event) {
    rescale_.event(event);
    return QWidget::event(event);
}

void CallDetailView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    controller_->setMeasuredWidth(width());
    ReadingColumn::publish(this, ReadingColumn{double(width()), Design::scale(this)});
}

bool CallDetailView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == summaryPane_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && controller_->hasAudio()) {
            controller_->playPause();
            return true;
        }
        if (key->text() == QStringLiteral("?") && !controller_->textEntryHasFocus()) {
            controller_->showShortcuts();
            return true;
        }
    }
    if (watched == summaryPane_ && event->type() == QEvent::Show)
        QMetaObject::invokeMethod(this, &CallDetailView::scrollToActionItems, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

} // namespace corvane
