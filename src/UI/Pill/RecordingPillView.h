#pragma once

#include "UI/ViewModels/Design/HealthLineModel.h"
#include "UI/ViewModels/Design/LevelMeterModel.h"
#include "UI/ViewModels/Pill/RecordingPillContent.h"

#include <QWidget>

#include <memory>

class QAction;
class QBoxLayout;
class QLabel;

namespace corvane {

class Clock;
class RecordingPillController;
class SymbolImage;
class Timer;
class TimerScheduler;

// The recording pill's card: the glyph, the clock, the two compact meters and Stop, with the extra
// row above them while the model asks for one; the finalizing row after a stop and the saved row
// after that. To assistive technologies it is one element named by its spoken summary, refreshed
// each second, with the actions "Stop", "Copy Notice for the Thread" and "Hide Until Next Recording".
class RecordingPillView : public QWidget {
    Q_OBJECT

public:
    struct Services {
        const Clock* clock = nullptr;     // null: Clock::system()
        TimerScheduler* timers = nullptr; // null: TimerScheduler::main()
        // The meters' monitor (the model's) and "showLevelMeters".
        LevelMeterModel::Services meters;
        HealthLineModel::Actions health;
    };

    RecordingPillView(RecordingPillController& controller, Services services, QWidget* parent = nullptr);
    ~RecordingPillView() override;

    // The spoken summary now.
    QString accessibleLabel() const;
    static QStringList actionNames();
    // Runs one of the actions by its name; false for a name it does not offer.
    bool runAction(const QString& name);
    // Copy Notice for the Thread, Hide Until Next Recording, a separator, Open Corvane.
    const QList<QAction*>& menuActions() const { return menu_; }

    RecordingPillContent::Row row() const { return shownRow_; }
    QString clockText() const;
    QString glyphName() const;
    QWidget* extraRow() const { return extra_; }
    QWidget* stopButton() const { return stop_; }
    SymbolImage* glyph() const { return glyph_; }
    // How many times the saved check mark has bounced.
    int savedBounces() const { return savedBounces_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuild();
    void rebuildExtraRow();
    void rebuildMainRow();
    void tick();
    void lanesChanged();
    void scheduleTick();
    QSize bounded(QSize size) const;

    RecordingPillController& controller_;
    Services services_;
    const Clock& clock_;
    TimerScheduler& timers_;
    QBoxLayout* column_;
    QWidget* extra_ = nullptr;
    QWidget* main_ = nullptr;
    SymbolImage* glyph_ = nullptr;
    QWidget* clockView_ = nullptr;
    QWidget* stop_ = nullptr;
    // The scale the stop symbol was drawn at.
    double stopScale_ = 0;
    HealthLineModel* health_ = nullptr;
    RecordingPillContent::Row shownRow_ = RecordingPillContent::Row::none;
    QString shownMainKey_;
    QString shownExtraKey_;
    PillRow::Kind shownExtraKind_ = PillRow::Kind::consent;
    int savedBounces_ = 0;
    QList<QAction*> menu_;
    std::unique_ptr<Timer> ticker_;
    int lanesKey_ = -1; // what the accessible label last said of the lanes
};

} // namespace corvane
