#include "UI/Detail/TranscriptGutterView.h"

#include "UI/Detail/TranscriptDocument.h"

#include "UI/Design/Accessibility.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {

TranscriptGutterView::TranscriptGutterView(TranscriptDocument* document)
    : QWidget(document->viewport()), document_(document) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    Design::hideFromAccessibility(this);
}

void TranscriptGutterView::updateTurn(std::optional<int> turn) {
    if (!document_)
        return;
    const QRect band = document_->band(turn);
    if (!band.isEmpty())
        update(QRect(0, band.top(), width(), band.height()));
}

void TranscriptGutterView::paintEvent(QPaintEvent*) {
    if (!document_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& controller = document_->controller();
    if (auto turn = controller.playhead()) {
        if (auto bar = document_->playheadBar(*turn)) {
            QPainterPath path;
            path.addRoundedRect(*bar, bar->width() / 2, bar->width() / 2);
            painter.fillPath(path, palette().color(QPalette::Text));
        }
    }
    if (auto turn = controller.hovered()) {
        if (auto stamp = document_->timestamp(*turn)) {
            painter.setFont(stamp->font);
            painter.setPen(palette().color(QPalette::PlaceholderText));
            painter.drawText(stamp->origin, stamp->text);
        }
    }
}

} // namespace corvane
