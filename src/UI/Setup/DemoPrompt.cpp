#include "UI/Setup/DemoPrompt.h"

#include "Support/Foundation/L10n.h"
#include "UI/Design/ControlSize.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/FillRole.h"
#include "UI/Design/Foreground.h"
#include "UI/Design/PanelProminentButton.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/ScaledSystemButton.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Design/SymbolRole.h"
#include "UI/Design/TextRole.h"
#include "UI/Panels/PanelSurface.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corvane {

namespace {
// The prompt's time line: a fill track with a part of it in the secondary colour.
class TimeLine : public QWidget {
public:
    TimeLine() { setFixedHeight(2); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track = rect();
        painter.setBrush(FillRole::color(palette()));
        painter.drawRoundedRect(track, 1, 1);
        QColor part = palette().color(QPalette::WindowText);
        part.setAlphaF(0.55);
        painter.setBrush(part);
        painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * 0.62, track.height())), 1, 1);
    }
};

QLabel* wrapped(const QString& text, TextRole role) {
    auto* label = Design::plainLabel(text);
    label->setWordWrap(true);
    Design::setTextRole(label, role);
    return label;
}
} // namespace

DemoPrompt::DemoPrompt(double k, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    content->setFixedWidth(int(std::lround(340 * k)));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    // The application's own icon, as the prompt shows the running application's.
    auto* icon = Design::plainLabel();
    const int side = int(std::lround(32 * k));
    icon->setFixedSize(side, side);
    icon->setPixmap(QIcon(QStringLiteral(":/corvane/icons/corvane.svg")).pixmap(side, side));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(wrapped(L10n::text("Take notes for this call?"), TextRole::panelTitle));
    texts->addWidget(
        wrapped(L10n::text("Corvane records both sides, then writes a transcript and notes on this Mac."),
                TextRole::secondaryLine));
    header->addLayout(texts, 1);
    auto* close = new SymbolImage(Symbol{QStringLiteral("xmark"), SymbolRole::close, Symbol::Tone::secondary},
                                  SymbolRole::close);
    close->setFixedSize(28, 28);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto* always = new QCheckBox(L10n::filled("Always take notes in %@", {QStringLiteral("Slack")}));
    always->setChecked(false);
    Design::setTextRole(always, TextRole::secondaryLine);
    Design::scaledControls(always, ControlSize::regular);
    always->setMinimumHeight(int(std::lround(20 * k)));
    column->addWidget(always);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new ScaledSystemButton(ScaledSystemButton::Kind::bordered, L10n::text("Not Now")));
    buttons->addStretch(1);
    buttons->addWidget(new PanelProminentButton(L10n::text("Take Notes"), false));
    column->addLayout(buttons);
    column->addWidget(new TimeLine);

    outer->addWidget(new PanelSurface(content));
}

} // namespace corvane
