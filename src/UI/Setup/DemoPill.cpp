#include "UI/Setup/DemoPill.h"

#include "Support/Foundation/Clock.h"
#include "Support/Foundation/Durations.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/TimerScheduler.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/Foreground.h"
#include "UI/Design/LevelMeter.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/RecordingClock.h"
#include "UI/Design/ShapeAwareButton.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Design/SymbolRole.h"
#include "UI/Design/TextRole.h"
#include "UI/Panels/PanelSurface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

namespace {
QLabel* textLabel(const QString& text, TextRole role, std::optional<TextWeight> weight = std::nullopt) {
    auto* label = Design::plainLabel(text);
    Design::setTextRole(label, role, weight);
    return label;
}

Symbol glyph(const DemoPill::State& state) {
    if (state.saved)
        return {QStringLiteral("checkmark.circle.fill"), std::nullopt, Symbol::Tone::secondary};
    return {state.callIDArrived ? QStringLiteral("record.circle.fill") : QStringLiteral("record.circle"),
            std::nullopt, Symbol::Tone::live};
}
} // namespace

DemoPill::DemoPill(const State& state, LevelMeterModel::Services meter, double k, QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    content->setFixedWidth(int(std::lround(240 * k)));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);

    if (state.consentRowShows) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("consentRow"));
        auto* consent = new QHBoxLayout(row);
        consent->setContentsMargins(0, 0, 0, 0);
        consent->setSpacing(8);
        auto* know = textLabel(L10n::text("Let them know"), TextRole::secondaryLine);
        consent->addWidget(know);
        auto* copy = new ShapeAwareButton(ShapeAwareButton::Variant::link, L10n::text("Copy Notice"));
        Design::setTextRole(copy, TextRole::secondaryLine);
        consent->addWidget(copy);
        consent->addStretch(1);
        column->addWidget(row);
    }

    auto* main = new QHBoxLayout;
    main->setSpacing(10);
    auto* symbol = new SymbolImage(glyph(state), SymbolRole::pillGlyph, TextWeight::bold);
    symbol->setObjectName(QStringLiteral("pillGlyph"));
    main->addWidget(symbol);
    if (state.saved) {
        // Always twelve seconds, whatever the clock had shown.
        main->addWidget(
            textLabel(L10n::filled("Saved %@", {Durations::spoken(12)}), TextRole::body, TextWeight::medium));
        auto* writing = textLabel(L10n::text("Writing notes…"), TextRole::secondaryLine);
        Design::setForeground(writing, HierarchicalStyle::secondary);
        main->addWidget(writing);
        main->addStretch(1);
    } else {
        QWidget* clock = nullptr;
        if (state.callIDArrived) {
            auto* running =
                new RecordingClock(state.recordingStartedAt, meter.clock ? *meter.clock : Clock::system(),
                                   meter.timers ? *meter.timers : TimerScheduler::main());
            connect(running, &RecordingClock::textChanged, this, &DemoPill::redrawn);
            clock = running;
        } else {
            clock = Design::plainLabel(Durations::clock(0));
        }
        clock->setObjectName(QStringLiteral("clock"));
        Design::setTextRole(clock, TextRole::body, TextWeight::medium);
        main->addWidget(clock);
        const QString slack = QStringLiteral("Slack");
        auto* levels = new LevelMeter(meter, LevelMeterModel::Form::compact, slack, slack);
        connect(&levels->model(), &LevelMeterModel::frame, this, &DemoPill::redrawn);
        connect(&levels->model(), &LevelMeterModel::changed, this, &DemoPill::redrawn);
        main->addWidget(levels);
        main->addStretch(1);
        main->addWidget(new SymbolImage(Symbol{QStringLiteral("stop.fill"), std::nullopt, Symbol::Tone::live},
                                        SymbolRole::stop));
    }
    auto* mainRow = new QWidget;
    mainRow->setMinimumHeight(28);
    mainRow->setLayout(main);
    main->setContentsMargins(0, 0, 0, 0);
    column->addWidget(mainRow);

    outer->addWidget(new PanelSurface(content));
}

} // namespace corvane
