#include "UI/Design/PlainText.h"

#include "Support/Foundation/OutsideText.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMessageBox>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>

namespace corvane::Design {

namespace {

// More than a tooltip is read for.
constexpr qsizetype toolTipLimit = 1000;
// Longer than any word: a run without a break that goes on is no text to read.
constexpr qsizetype longestRun = 1000;

} // namespace

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

void plainLabels(QMessageBox* box) {
    box->setTextFormat(Qt::PlainText);
    for (auto* label : box->findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
    }
}

QString plainToolTip(const QString& text) {
    return text.isEmpty()
               ? QString()
               : Qt::convertFromPlainText(OutsideText::shortened(text, toolTipLimit), Qt::WhiteSpaceNormal);
}

QString plainMenuText(const QString& text) {
    return OutsideText::forMenu(text);
}

QString laidOutPart(const QString& text, qsizetype limit) {
    if (text.size() <= longestRun)
        return OutsideText::shortened(text, limit);
    const QString head = text.left(limit + 1);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, head);
    qsizetype previous = 0;
    for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        if (at - previous > longestRun)
            return OutsideText::shortened(text, previous + longestRun);
        previous = at;
    }
    if (head.size() - previous > longestRun)
        return OutsideText::shortened(text, previous + longestRun);
    return OutsideText::shortened(text, limit);
}

QString oneLine(QString text) {
    for (QChar& c : text)
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    return text;
}

QString inTwoLines(const QString& value, const QFont& font, double width) {
    QTextLayout layout(value, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return value;
    }
    first.setLineWidth(width);
    const int rest = first.textStart() + first.textLength();
    layout.endLayout();
    if (rest >= value.size())
        return value;
    return value.left(rest) +
           QFontMetricsF(font).elidedText(value.mid(rest), Qt::ElideRight, width, Qt::TextSingleLine);
}

} // namespace corvane::Design
