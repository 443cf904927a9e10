#pragma once

#include "UI/Design/ElidedLabel.h"
#include "UI/Design/RescaledRebuild.h"
#include "UI/Panels/MotionTransitions.h"
#include "UI/ViewModels/Detail/CallDetailController.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QButtonGroup;
class QLabel;
class QMenu;
class QSlider;
class QStackedLayout;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace corvane {

class ActionItemsController;

class AppPreferences;
class CallsWindowNotifications;
class FailureBlock;
class SummaryView;
class HealthLineModel;
class FocusedCommandTargets;
class PlaybackClock;
class SymbolImage;
class Tip;
class TipStore;
class TransientNoticeHost;
class TranscriptBuilder;
class TranscriptTextView;
class VerticalScrollArea;

// The Calls window's detail for one call: the live recording column while it records, else the
// summary and the transcript panes (both built, one shown), the accessory bar of a narrow pane,
// and the playback controls and "Call actions" menu in the window's toolbar. It draws its
// controller and forwards input to it; the controller goes with it.
class CallDetailView : public QWidget {
    Q_OBJECT

public:
    struct Services {
        const Clock* clock = nullptr;     // null: Clock::system()
        TimerScheduler* timers = nullptr; // null: TimerScheduler::main()
        const AppPreferences* preferences = nullptr;
        QToolBar* toolbar = nullptr; // the window's; null: no toolbar controls
        FocusedCommandTargets* targets = nullptr;
        CallsWindowNotifications* notifications = nullptr;
        TipStore* tips = nullptr; // null: no tip over the transcript
        // The window's transient notice, kept above the accessory bar while that shows.
        TransientNoticeHost* noticeHost = nullptr;
        // Makes the transcript's text off the main thread; null: on it.
        TranscriptBuilder* transcripts = nullptr;
    };

    CallDetailView(std::unique_ptr<CallDetailController> controller, Services services,
                   QWidget* parent = nullptr);
    ~CallDetailView() override;

    CallDetailController& controller() const { return *controller_; }

    // For tests and tools: the parts as they are now.
    QWidget* recordingColumn() const { return recordingPage_; }
    QWidget* summaryPane() const;
    QWidget* transcriptPane() const { return transcriptPane_; }
    QWidget* accessoryBar() const { return accessoryBar_; }
    QWidget* toolbarControls() const { return toolbarControls_; }
    QMenu* callActions() const { return menu_; }
    QLabel* subtitle() const { return subtitle_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct SummaryKey;
    struct RecordingKey;

    void buildToolbar(QToolBar* toolbar);
    void buildPanes();
    void refresh();
    void refreshPosition(double seconds);
    void refreshSummaryPane();
    // A summary's arrival moves on without building the pane again: its sections appear and the
    // pending message fades and goes. False when the change needs a new pane.
    bool arriveInPlace(const SummaryKey& key);
    // Moves the scrubber's knob to value, gliding with the glide's motion when it has one.
    // The pending message fades where it stands, under what takes its place.
    void fadePendingOut();
    void glideScrubber(QSlider* slider, int value, std::optional<Motion> glide, bool playing);
    void refreshTranscriptPane();
    void refreshRecordingColumn();
    void refreshToolbar();
    void refreshMenu();
    void publishActions();
    void scrollToActionItems();
    void exportSummary();
    QWidget* makeActionItems(QWidget* parent);
    QWidget* makePending(const CallDetailController::Pending& pending, QWidget* parent);
    QWidget* makeLiveColumn(CallDetailController::RecordingContent content, QWidget* parent);
    QSlider* makeScrubber(QWidget* parent);

    std::unique_ptr<CallDetailController> controller_;
    Services services_;
    std::unique_ptr<Tip> tip_;
    Design::ElidedLabel* title_ = nullptr;
    Design::ElidedLabel* subtitle_ = nullptr;
    QStackedLayout* modes_ = nullptr;
    QWidget* recordingPage_ = nullptr;
    VerticalScrollArea* recordingScroll_ = nullptr;
    QWidget* panesPage_ = nullptr;
    QStackedLayout* panes_ = nullptr;
    VerticalScrollArea* summaryPane_ = nullptr;
    QWidget* transcriptPane_ = nullptr;
    QVBoxLayout* transcriptLayout_ = nullptr;
    TranscriptTextView* transcriptView_ = nullptr;
    QWidget* followCapsule_ = nullptr;
    QLabel* provenance_ = nullptr;
    QWidget* accessoryBar_ = nullptr;
    QSlider* accessoryScrubber_ = nullptr;
    std::unique_ptr<SummaryKey> summaryKey_;
    std::unique_ptr<RecordingKey> recordingKey_;
    // Kept while their page stands, so that what changes inside them changes in place.
    QPointer<FailureBlock> summaryBlock_;
    QPointer<SummaryView> summaryView_;
    PlaybackTickGlide glide_;
    QPointer<QWidget> pendingView_;
    QPointer<FailureBlock> recordingBlock_;
    QPointer<HealthLineModel> healthLine_;

    QPointer<ActionItemsController> checklist_;
    QPointer<QToolBar> toolbar_;
    QPointer<QWidget> toolbarControls_;
    QPointer<QAction> toolbarAction_;
    QWidget* picker_ = nullptr;
    QButtonGroup* tabs_ = nullptr;
    QToolButton* play_ = nullptr;
    SymbolImage* playSymbol_ = nullptr; // apart from the button, so only the symbol moves
    QSlider* scrubber_ = nullptr;
    PlaybackClock* clock_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* copySummary_ = nullptr;
    QAction* copyTranscript_ = nullptr;
    QAction* copyChecklist_ = nullptr;
    QAction* export_ = nullptr;
    QAction* reveal_ = nullptr;
    QAction* processAgain_ = nullptr;
    QAction* trash_ = nullptr;
    bool refreshing_ = false;
    // The panes are built for one text scale; a new one builds them again.
    RescaledRebuild rescale_{this, [this] {
                                 rescale_.built();
                                 refresh();
                             }};
};

} // namespace corvane
