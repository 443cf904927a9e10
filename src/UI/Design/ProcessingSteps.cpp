#include "UI/Design/ProcessingSteps.h"

#include "UI/Design/Accessibility.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/Foreground.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/ProgressCircle.h"
#include "UI/Design/ReadingColumn.h"
#include "UI/Design/RescaledRebuild.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Panels/MotionTransitions.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

ProcessingSteps::ProcessingSteps(const Clock& clock, TimerScheduler& timers, QWidget* parent)
    : QWidget(parent), clock_(clock) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 48, 0, 40); // not scaled
    column_ = new QWidget;
    rows_ = new QVBoxLayout(column_);
    rows_->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(inReadingColumn(column_, 0));
    connect(&model_, &ProcessingStepsModel::changed, this, &ProcessingSteps::rebuild);
    ticker_ = timers.repeating(1, [this] { tick(); });
    // A text-scale change reaches the steps as a font change, which lays them out again.
    Design::setTextRole(this, TextRole::body);
    rebuild();
}

QWidget* ProcessingSteps::row(ProcessingStepsModel::Step step) const {
    return rowWidgets_.value(static_cast<int>(step));
}

QString ProcessingSteps::stageLineText() const {
    return stageLine_ ? stageLine_->text() : QString();
}

bool ProcessingSteps::event(QEvent* event) {
    rescale_.event(event);
    return QWidget::event(event);
}

void ProcessingSteps::tick() {
    if (stageLine_ && model_.stage())
        stageLine_->setText(ProcessingStepsModel::stageLine(*model_.stage(), clock_.now()));
}

void ProcessingSteps::rebuild() {
    // What the rows showed, to move from.
    const bool animated = isVisible() && indicators_.size() == qsizetype(ProcessingStepsModel::steps.size());
    QList<QPixmap> pictures;
    if (animated)
        for (QWidget* indicator : indicators_)
            pictures.append(pictureOf(indicator));
    const QList<ProcessingStepsModel::Indicator> shownBefore = shownIndicators_;
    const std::optional<QString> stageBefore = shownStage_;
    qDeleteAll(rowWidgets_);
    rowWidgets_.clear();
    indicators_.clear();
    shownIndicators_.clear();
    stageLine_ = nullptr;
    const double factor = rescale_.built();
    rows_->setSpacing(static_cast<int>(16 * factor));
    const auto current = model_.current();
    const auto& stage = model_.stage();
    for (const auto step : ProcessingStepsModel::steps) {
        auto* row = new QWidget(column_);
        row->setObjectName(QStringLiteral("processingStep"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(static_cast<int>(12 * factor));
        QWidget* indicator = nullptr;
        const ProcessingStepsModel::Indicator kind = ProcessingStepsModel::indicator(step, current, stage);
        switch (kind) {
        case ProcessingStepsModel::Indicator::done:
            indicator = new SymbolImage(
                Symbol{QStringLiteral("checkmark.circle.fill"), std::nullopt, Symbol::Tone::secondary},
                SymbolRole::bullet);
            break;
        case ProcessingStepsModel::Indicator::waiting:
            indicator = new SymbolImage(Symbol{QStringLiteral("circle"), std::nullopt, Symbol::Tone::fill},
                                        SymbolRole::bullet);
            break;
        case ProcessingStepsModel::Indicator::progress:
        case ProcessingStepsModel::Indicator::spinner: {
            auto* circle = new ProgressCircle(ControlSize::small);
            circle->setFraction(ProcessingStepsModel::fraction(stage));
            indicator = circle;
            break;
        }
        }
        auto* frame = new QWidget(row);
        auto* centred = new QHBoxLayout(frame);
        centred->setContentsMargins(0, 0, 0, 0);
        centred->addWidget(indicator, 0, Qt::AlignHCenter | Qt::AlignTop);
        frame->setFixedWidth(static_cast<int>(20 * factor));
        line->addWidget(frame, 0, Qt::AlignTop);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(static_cast<int>(4 * factor));
        auto* title = Design::plainLabel(ProcessingStepsModel::title(step), row);
        Design::setTextRole(title, TextRole::body);
        if (step != current)
            Design::setForeground(title, HierarchicalStyle::secondary);
        texts->addWidget(title);
        if (step == current && stage) {
            stageLine_ = Design::plainLabel({}, row);
            stageLine_->setObjectName(QStringLiteral("stageLine"));
            Design::setTextRole(stageLine_, TextRole::secondaryLine);
            texts->addWidget(stageLine_);
        }
        line->addLayout(texts, 1);
        for (QWidget* child : row->findChildren<QWidget*>())
            Design::hideFromAccessibility(child);
        Design::setAccessible(row, QAccessible::StaticText, ProcessingStepsModel::title(step),
                              ProcessingStepsModel::accessibleValue(step, current, stage));
        rows_->addWidget(row);
        rowWidgets_.append(row);
        indicators_.append(indicator);
        shownIndicators_.append(kind);
    }
    shownStage_ = stage ? std::optional(stage->label) : std::nullopt;
    tick();
    if (!animated)
        return;
    for (QWidget* row : std::as_const(rowWidgets_))
        row->show();
    layout()->activate();
    const bool reduce = DisplayOptions::current().reducesMotion;
    for (qsizetype i = 0; i < indicators_.size(); ++i)
        if (shownIndicators_[i] != shownBefore.value(i))
            playReplacement(indicators_[i], pictures.value(i), ReplaceEffect::plain, reduce);
    // A new stage comes with the state's motion, a little after the step.
    if (stageLine_ && shownStage_ != stageBefore)
        playTransition(stageLine_,
                       {Motion::policy(Motion::state, reduce), reduce ? 0 : 0.08, 0, 1, {}, {}, 1, 1});
}

} // namespace corvane
