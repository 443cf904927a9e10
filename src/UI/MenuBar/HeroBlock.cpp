#include "UI/MenuBar/HeroBlock.h"

#include "Support/Foundation/L10n.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/AttentionSymbol.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/ElidedLabel.h"
#include "UI/Design/Foreground.h"
#include "UI/Design/HealthAction.h"
#include "UI/Design/HealthLine.h"
#include "UI/Design/LevelMeter.h"
#include "UI/Design/NumericTextLabel.h"
#include "UI/Design/Palette.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/ProgressCircle.h"
#include "UI/Design/ScaledSystemButton.h"
#include "UI/Design/ShapeAwareButton.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Design/SymbolRenderer.h"
#include "UI/Design/WrappingLabel.h"
#include "UI/Panels/MotionTransitions.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>

#include <cmath>

namespace corvane {

namespace {

// A hero names a recording in a few lines; more of a name than this is cut with "…" (the panel
// must keep room for the recent calls).
constexpr qsizetype longestHeroText = 200;

using Glyph = HeroContent::Glyph;

QString symbolName(Glyph glyph) {
    switch (glyph) {
    case Glyph::recordCircle:
        return QStringLiteral("record.circle");
    case Glyph::recordCircleFill:
        return QStringLiteral("record.circle.fill");
    case Glyph::checkmark:
        return QStringLiteral("checkmark.circle.fill");
    case Glyph::waveformMic:
        return QStringLiteral("waveform.badge.mic");
    case Glyph::waveform:
        return QStringLiteral("waveform");
    case Glyph::none:
    case Glyph::attention:
    case Glyph::spinner:
        break;
    }
    return {};
}

Symbol::Tone toneOf(HeroContent::Tone tone) {
    switch (tone) {
    case HeroContent::Tone::secondary:
        return Symbol::Tone::secondary;
    case HeroContent::Tone::live:
        return Symbol::Tone::live;
    case HeroContent::Tone::inherited:
        break;
    }
    return Symbol::Tone::inherited;
}

QIcon symbolIcon(const QString& name, const QColor& color, double side) {
    return QIcon(QPixmap::fromImage(Design::renderSymbol(name, side, 2.0, color)));
}

int scaled(const QWidget* widget, double base) {
    return int(std::lround(base * Design::scale(widget).factor()));
}

} // namespace

HeroBlock::HeroBlock(const HeroContent& content, Services services, QWidget* parent)
    : QWidget(parent), content_(content), services_(std::move(services)) {
    setObjectName(QStringLiteral("hero-") + rawValue(content.state));
    build();
    applyScale();
}

void HeroBlock::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    rowOne_ = new QWidget(this);
    rowTwo_ = new QWidget(this);
    column->addWidget(rowOne_);
    column->addWidget(rowTwo_);
    if (content_.empty)
        return;
    const auto run = [this](HeroContent::Action action) {
        return [this, action] {
            if (services_.run)
                services_.run(action);
        };
    };

    auto* one = new QHBoxLayout(rowOne_);
    one->setContentsMargins(0, 0, 0, 0);
    QWidget* symbol = nullptr;
    if (content_.glyph == Glyph::attention)
        symbol = new AttentionSymbol(std::nullopt, TextWeight::regular, rowOne_);
    else if (content_.glyph == Glyph::spinner)
        symbol = new ProgressCircle(ControlSize::small, rowOne_);
    else if (content_.glyph != Glyph::none)
        symbol = new SymbolImage(Symbol{symbolName(content_.glyph), std::nullopt, toneOf(content_.tone)},
                                 std::nullopt, TextWeight::regular, rowOne_);
    if (symbol) {
        symbol->setObjectName(QStringLiteral("hero-symbol"));
        Design::setTextRole(symbol, TextRole::panelTitle);
        Design::hideFromAccessibility(symbol);
        one->addWidget(symbol, 0, Qt::AlignTop | Qt::AlignHCenter);
    }
    text_ = new QWidget(rowOne_);
    text_->setObjectName(QStringLiteral("hero-text"));
    auto* texts = new QVBoxLayout(text_);
    texts->setContentsMargins(0, 0, 0, 0);
    title_ = new Design::WrappingLabel(content_.title, text_, longestHeroText);
    Design::setTextRole(title_, TextRole::panelTitle);
    texts->addWidget(title_);
    if (content_.healthRow)
        health_ = new HealthLineModel(*content_.healthRow, services_.health, this);
    switch (content_.line) {
    case HeroContent::Line::none:
        break;
    case HeroContent::Line::health:
        if (health_)
            texts->addWidget(new HealthLine(*health_, HealthLine::Wording::messageOnly, text_));
        break;
    case HeroContent::Line::text:
    case HeroContent::Line::recording:
    case HeroContent::Line::clock:
        // A selectable line keeps Qt's own label, which can select, at word boundaries; the
        // recording's clock rolls its digits.
        if (content_.line == HeroContent::Line::clock || content_.lineSelectable) {
            line_ = Design::plainLabel(content_.lineText, text_);
            line_->setWordWrap(content_.line != HeroContent::Line::clock);
        } else if (content_.line == HeroContent::Line::recording) {
            line_ = new NumericTextLabel(content_.lineText, text_, longestHeroText);
        } else {
            line_ = new Design::WrappingLabel(content_.lineText, text_, longestHeroText);
        }
        Design::setTextRole(line_, TextRole::secondaryLine);
        Design::setForeground(line_, content_.linePrimary ? HierarchicalStyle::primary
                                                          : HierarchicalStyle::secondary);
        if (content_.lineSelectable)
            line_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(line_);
        break;
    }
    // Aligned as an item, not by the row's layout: a layout aligns by its size hint, which is one
    // line of a text that wraps.
    one->addWidget(text_, 1, Qt::AlignTop);

    if (content_.control != HeroContent::Action::none) {
        auto* button = new ScaledSystemButton(content_.controlProminent ? ScaledSystemButton::Kind::prominent
                                                                        : ScaledSystemButton::Kind::bordered,
                                              content_.controlTitle, rowOne_);
        if (content_.control == HeroContent::Action::stop)
            button->setIcon(symbolIcon(QStringLiteral("stop.fill"), Design::Palette::live(palette()), 16));
        if (content_.controlProminent)
            button->setDefault(true);
        connect(button, &QAbstractButton::clicked, this, run(content_.control));
        control_ = button;
        one->addWidget(button, 0, Qt::AlignTop);
    }

    auto* two = new QHBoxLayout(rowTwo_);
    two->setContentsMargins(0, 0, 0, 0);
    switch (content_.rowTwo) {
    case HeroContent::RowTwo::none:
        break;
    case HeroContent::RowTwo::meter: {
        auto* meter = new LevelMeter(services_.meters, LevelMeterModel::Form::wide, content_.meterCallLabel,
                                     content_.meterAppName, rowTwo_);
        if (!content_.meterAccessible)
            Design::hideFromAccessibility(meter);
        two->addWidget(meter, 1);
        meter_ = meter;
        if (content_.meterAction == HeroContent::Action::copyNotice) {
            auto* copy =
                new ShapeAwareButton(ShapeAwareButton::Variant::link, L10n::text("Copy Notice"), rowTwo_);
            Design::setTextRole(copy, TextRole::meta);
            connect(copy, &QAbstractButton::clicked, this, run(HeroContent::Action::copyNotice));
            two->addWidget(copy);
        } else if (content_.meterAction == HeroContent::Action::healthAction && health_) {
            auto* action = new HealthAction(*health_, rowTwo_);
            Design::setTextRole(action, TextRole::meta);
            two->addWidget(action);
        }
        break;
    }
    case HeroContent::RowTwo::stage:
        stage_ = new Design::ElidedLabel(content_.stage, rowTwo_);
        Design::setTextRole(stage_, TextRole::secondaryLine);
        two->addWidget(stage_);
        two->addStretch(1);
        break;
    case HeroContent::RowTwo::recordEverything: {
        auto* record = new ScaledSystemButton(ScaledSystemButton::Kind::bordered,
                                              L10n::text("Record Everything I Hear"), rowTwo_);
        Design::scaledControls(record, ControlSize::small);
        record->setIcon(
            symbolIcon(QStringLiteral("mic.and.signal.meter"), palette().color(QPalette::ButtonText), 16));
        connect(record, &QAbstractButton::clicked, this, run(HeroContent::Action::recordEverything));
        two->addWidget(record);
        two->addStretch(1);
        break;
    }
    }
    refreshAccessibleName();
}

void HeroBlock::update(const HeroContent& content) {
    content_ = content;
    if (title_)
        title_->setText(content.title);
    if (auto* rolling = qobject_cast<NumericTextLabel*>(line_))
        rolling->setRollingText(content.lineText);
    else if (line_)
        line_->setText(content.lineText);
    if (stage_ && stage_->fullText() != content.stage) {
        // A new stage fades in over the old one.
        const QPixmap before = pictureOf(stage_);
        stage_->setFullText(content.stage);
        playCrossFade(stage_, before, Motion::state, DisplayOptions::current().reducesMotion);
    }
    if (health_ && content.healthRow)
        health_->setRow(*content.healthRow);
    refreshAccessibleName();
}

bool HeroBlock::sameShape(const HeroContent& a, const HeroContent& b) {
    return a.state == b.state && a.empty == b.empty && a.glyph == b.glyph && a.line == b.line &&
           a.control == b.control && a.rowTwo == b.rowTwo && a.meterAction == b.meterAction &&
           a.meterCallLabel == b.meterCallLabel && a.meterAppName == b.meterAppName;
}

void HeroBlock::refreshAccessibleName() {
    if (!text_)
        return;
    const QString line = line_ ? line_->text() : QString();
    Design::setAccessible(text_, QAccessible::StaticText, content_.title, line);
    if (content_.live) {
        QAccessibleEvent changed(text_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void HeroBlock::applyScale() {
    appliedFactor_ = Design::scale(this).factor();
    const int eight = scaled(this, 8);
    static_cast<QBoxLayout*>(layout())->setSpacing(eight);
    if (auto* one = static_cast<QBoxLayout*>(rowOne_->layout()))
        one->setSpacing(eight);
    if (text_)
        static_cast<QBoxLayout*>(text_->layout())->setSpacing(scaled(this, 4));
    if (auto* two = static_cast<QBoxLayout*>(rowTwo_->layout()))
        two->setSpacing(eight);
    rowOne_->setMinimumHeight(scaled(this, 44));
    // Every hero is as tall: the second row keeps its height when empty.
    rowTwo_->setFixedHeight(scaled(this, 24));
    if (QWidget* symbol = rowOne_->findChild<QWidget*>(QStringLiteral("hero-symbol")))
        symbol->setMinimumWidth(scaled(this, 20));
}

bool HeroBlock::event(QEvent* event) {
    // A text scale root attached or changed above: the spacings follow on the next layout.
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::Polish ||
         event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) &&
        appliedFactor_ != Design::scale(this).factor())
        applyScale();
    return QWidget::event(event);
}

} // namespace corvane
