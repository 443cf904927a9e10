#include "UI/Design/LevelMeter.h"

#include "UI/Design/Accessibility.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/DisplayOptionsSource.h"
#include "UI/Design/ElidedLabel.h"
#include "UI/Design/FillRole.h"
#include "UI/Design/Palette.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Panels/WindowVisibilityReader.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {
DisplayOptions options() {
    return DisplayOptions::current() | DisplayOptions::forced();
}

QPainterPath rounded(const QRectF& rect) {
    QPainterPath path;
    const double radius = std::min(rect.width(), rect.height()) * 0.5;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// What one lane's drawing shows at a time; a frame that would show the same is not painted.
struct Picture {
    LevelMeterModel::Drawing drawing = LevelMeterModel::Drawing::none;
    QSize size;
    bool trouble = false;
    int segments = 0;
    LevelMeterModel::Bar bar;
    QList<QRectF> history;

    bool operator==(const Picture& other) const {
        return drawing == other.drawing && size == other.size && trouble == other.trouble &&
               segments == other.segments && bar.level == other.bar.level && bar.peak == other.bar.peak &&
               history == other.history;
    }
};

// Draws one lane as its model says, at the model's time.
class MeterCanvas : public QWidget {
public:
    MeterCanvas(LevelMeterModel& model, Lane lane, QWidget* parent)
        : QWidget(parent), model_(model), lane_(lane) {
        Design::hideFromAccessibility(this);
    }

    // A frame of the meter's timeline: painted only when it changes what is drawn.
    void frame() {
        // A poll reaches the canvas twice (the words' refresh and the drawing's frame); one
        // picture waiting to be painted serves both.
        if (next_)
            return;
        Picture next = picture();
        if (painted_ && next == *painted_)
            return;
        // Painted right after this frame: the picture is not worked out twice.
        next_ = std::move(next);
        nextAt_ = model_.now();
        update();
    }
    void drawAgain() {
        painted_.reset();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // A picture that waited (the window was covered meanwhile) is worked out again.
        const bool fresh = next_ && next_->size == size() && secondsBetween(nextAt_, model_.now()) < 0.02;
        const Picture shown = fresh ? std::move(*next_) : picture();
        next_.reset();
        painted_ = shown;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor track = FillRole::color(palette(), options());
        const QColor signal = palette().color(QPalette::WindowText);
        const QColor lit = shown.trouble ? Design::Palette::attention(palette()) : signal;
        const double w = width();
        const double h = height();
        const auto outline = [&](const QRectF& rect) {
            painter.setPen(QPen(signal, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(rounded(rect.adjusted(0.5, 0.5, -0.5, -0.5)));
            painter.setPen(Qt::NoPen);
        };
        painter.setPen(Qt::NoPen);
        switch (shown.drawing) {
        case LevelMeterModel::Drawing::none:
            return;
        case LevelMeterModel::Drawing::stepped:
            for (const auto& segment : LevelMeterModel::segments(shown.segments, w, h)) {
                painter.fillPath(rounded(segment.rect), segment.lit ? lit : track);
                if (shown.trouble)
                    outline(segment.rect);
            }
            return;
        case LevelMeterModel::Drawing::bar:
        case LevelMeterModel::Drawing::history:
            break;
        }
        painter.fillPath(rounded(QRectF(0, 0, w, h)), track);
        if (shown.trouble)
            outline(QRectF(0, 0, w, h));
        if (shown.drawing == LevelMeterModel::Drawing::bar) {
            if (shown.bar.level)
                painter.fillPath(rounded(*shown.bar.level), lit);
            if (shown.bar.peak)
                painter.fillRect(*shown.bar.peak, lit);
        } else {
            for (const QRectF& column : shown.history)
                painter.fillRect(column, lit);
        }
    }

private:
    Picture picture() const {
        Picture p;
        p.drawing = model_.drawing();
        p.size = size();
        const LaneState& state = model_.state(lane_);
        p.trouble = !state.attention.isNone();
        const Date at = model_.now();
        switch (p.drawing) {
        case LevelMeterModel::Drawing::none:
            break;
        case LevelMeterModel::Drawing::stepped:
            p.segments = state.segments;
            break;
        case LevelMeterModel::Drawing::bar:
            p.bar = LevelMeterModel::bar(state, at, width(), height());
            break;
        case LevelMeterModel::Drawing::history:
            p.history = LevelMeterModel::historyBars(state.historyAt(at), width(), height());
            break;
        }
        return p;
    }

    LevelMeterModel& model_;
    Lane lane_;
    std::optional<Picture> painted_;
    std::optional<Picture> next_;
    Date nextAt_;
};
} // namespace

LevelMeter::LevelMeter(LevelMeterModel::Services services, LevelMeterModel::Form form,
                       const QString& callLabel, const QString& appName, QWidget* parent)
    : QWidget(parent), model_(std::move(services), form, callLabel, appName) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    you_ = build(Lane::you);
    call_ = build(Lane::call);
    stack->addWidget(you_.row);
    stack->addWidget(call_.row);
    connect(&model_, &LevelMeterModel::changed, this, &LevelMeter::refresh);
    // A text-scale change reaches the meter as a font change, which sizes it again.
    Design::setTextRole(this, TextRole::secondaryLine);
    connect(&model_, &LevelMeterModel::frame, this, [this] {
        static_cast<MeterCanvas*>(you_.canvas)->frame();
        static_cast<MeterCanvas*>(call_.canvas)->frame();
    });
    visibility_ =
        new WindowVisibilityReader(this, [this](bool visible) { model_.setWindowVisible(visible); });
    // Reduce motion switched on the desktop: the stepped timeline, and the hold at its cadence.
    connect(&DisplayOptionsSource::current(), &DisplayOptionsSource::changed, this, &LevelMeter::restyle);
    restyle();
}

LevelMeter::~LevelMeter() {
    // The reader reports the hide that tearing the window down brings, after the model has gone.
    delete visibility_;
}

LevelMeter::Row LevelMeter::build(Lane lane) {
    Row row;
    row.row = new QWidget(this);
    auto* line = new QHBoxLayout(row.row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    const bool wide = model_.form() == LevelMeterModel::Form::wide;
    row.symbol =
        new SymbolImage(Symbol{QStringLiteral("mic.fill"), std::nullopt, Symbol::Tone::inherited},
                        wide ? SymbolRole::lane : SymbolRole::compactLane, TextWeight::regular, row.row);
    line->addWidget(row.symbol, 0, Qt::AlignCenter);
    if (wide) {
        row.caption = new Design::ElidedLabel({}, row.row);
        Design::setTextRole(row.caption, TextRole::secondaryLine);
        line->addWidget(row.caption);
    }
    row.canvas = new MeterCanvas(model_, lane, row.row);
    row.canvas->setObjectName(lane == Lane::you ? QStringLiteral("meter-you") : QStringLiteral("meter-call"));
    line->addWidget(row.canvas, wide ? 1 : 0, Qt::AlignVCenter);
    row.word = Design::plainLabel({}, row.row);
    Design::setTextRole(row.word, TextRole::secondaryLine);
    line->addWidget(row.word);
    if (!wide)
        line->addStretch(1);
    for (QWidget* child : row.row->findChildren<QWidget*>())
        Design::hideFromAccessibility(child);
    return row;
}

QString LevelMeter::word(Lane lane) const {
    const Row& row = lane == Lane::you ? you_ : call_;
    return row.word->isHidden() ? QString() : row.word->text();
}

void LevelMeter::restyle() {
    const double k = Design::scale(this).factor();
    model_.setScaleFactor(k);
    model_.setReduceMotion(options().reducesMotion);
    const bool wide = model_.form() == LevelMeterModel::Form::wide;
    static_cast<QVBoxLayout*>(layout())->setSpacing(wide ? 0 : static_cast<int>(std::lround(3 * k)));
    for (Row* row : {&you_, &call_}) {
        // Never shorter than its words, which the fixed row height would clip.
        const int words = QFontMetrics(TextRole::secondaryLine.font(Design::scale(this))).height();
        row->row->setFixedHeight(std::max(static_cast<int>(std::ceil((wide ? 12 : 10) * k)), words));
        row->symbol->setFixedWidth(static_cast<int>(std::lround((wide ? 16 : 12) * k)));
        if (row->caption)
            row->caption->setFixedWidth(static_cast<int>(std::lround(48 * k)));
        row->canvas->setFixedHeight(static_cast<int>(std::lround(6 * k)));
        if (wide) {
            row->canvas->setMinimumWidth(36);
            row->canvas->setMaximumWidth(QWIDGETSIZE_MAX);
        } else {
            row->canvas->setFixedWidth(60);
        }
        // Colours follow the display options, which the drawn geometry does not show.
        static_cast<MeterCanvas*>(row->canvas)->drawAgain();
    }
    refresh();
}

void LevelMeter::refresh() {
    const bool drawn = model_.drawing() != LevelMeterModel::Drawing::none;
    for (const Lane lane : {Lane::you, Lane::call}) {
        Row& row = lane == Lane::you ? you_ : call_;
        auto* canvas = static_cast<MeterCanvas*>(row.canvas);
        // Polled ten times a second, and most polls change only the level: the words are made
        // again only when what they say may have changed, and the level a screen reader hears is
        // set only while one listens (the next poll sets it once one does).
        const auto key = model_.wordsKey(lane);
        const bool reworded = row.key != key || row.drawn != drawn;
        if (reworded || QAccessible::isActive()) {
            const auto view = model_.lane(lane);
            // Only what changed is set again (a new symbol lays the row out).
            const auto& was = row.shown;
            if (!was || was->symbolName != view.symbolName || was->secondaryTone != view.secondaryTone)
                row.symbol->setSymbol(
                    Symbol{view.symbolName, std::nullopt,
                           view.secondaryTone ? Symbol::Tone::secondary : Symbol::Tone::inherited});
            if (row.caption && (!was || was->caption != view.caption)) {
                row.caption->setFullText(view.caption);
            }
            if (row.drawn != drawn)
                row.canvas->setVisible(drawn);
            if (!was || was->word != view.word) {
                row.word->setVisible(view.word.has_value());
                row.word->setText(view.word.value_or(QString()));
            }
            if (!was || was->accessibleLabel != view.accessibleLabel ||
                was->accessibleValue != view.accessibleValue)
                Design::setAccessible(row.row, QAccessible::StaticText, view.accessibleLabel,
                                      view.accessibleValue);
            row.shown = view;
            row.key = key;
            row.drawn = drawn;
        }
        canvas->frame();
    }
}

void LevelMeter::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_.setShown(true);
}

void LevelMeter::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    model_.setShown(false);
}

bool LevelMeter::event(QEvent* event) {
    // Sizes follow the text scale of the root the meter ends up under.
    if (event->type() == QEvent::Polish || event->type() == QEvent::FontChange)
        restyle();
    return QWidget::event(event);
}

void LevelMeter::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ParentChange)
        restyle();
}

} // namespace corvane
