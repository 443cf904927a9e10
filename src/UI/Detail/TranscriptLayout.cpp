#include "UI/Detail/TranscriptLayout.h"

#include "UI/Design/DesignFont.h"
#include "UI/Design/PlainText.h"

#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

const QChar ellipsis(0x2026);

// A turn is one block: line breaks inside the text become line separators of that block.
QString oneBlock(QString text) {
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    for (QChar& c : text)
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == u'\v' || c == u'\f' ||
            c == QChar(0x85))
            c = QChar::LineSeparator;
    return text;
}

QString trimmedOfSpaces(const QString& text) {
    qsizetype from = 0, to = text.size();
    while (from < to && (text[from] == u' ' || text[from] == u'\t'))
        ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t'))
        --to;
    return text.mid(from, to - from);
}

} // namespace

TranscriptLayout::Metrics TranscriptLayout::Metrics::of(TextScale scale) {
    const double k = scale.factor();
    return {13 * k, 15 * k, 8 * k, 12 * k, 3 * k, 24 * k, 96 * k, 160 * k};
}

double TranscriptLayout::gutter(const QStringList& names, const QFont& font, double gap, TextScale scale) {
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (const auto& name : names)
        widest = std::max(widest, metrics.horizontalAdvance(name));
    const auto m = Metrics::of(scale);
    return std::clamp(std::ceil(widest + gap), m.minGutter, m.maxGutter);
}

QString TranscriptLayout::fitting(const QString& label, const QFont& font, double width) {
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(label) <= width)
        return label;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, label);
    graphemes.toEnd();
    for (qsizetype end = graphemes.toPreviousBoundary(); end > 0; end = graphemes.toPreviousBoundary()) {
        const QString candidate = trimmedOfSpaces(label.left(end)) + ellipsis;
        if (metrics.horizontalAdvance(candidate) <= width)
            return candidate;
    }
    return QString(ellipsis);
}

TranscriptLayout::Fonts TranscriptLayout::Fonts::of(TextScale scale) {
    const Metrics metrics = Metrics::of(scale);
    return {Design::font(metrics.labelSize, TextWeight::semibold),
            Design::font(metrics.textSize, TextWeight::regular),
            Design::font(metrics.paragraphSpacing, TextWeight::regular)};
}

TranscriptLayout::TranscriptLayout(const CallTranscript& transcript,
                                   const std::optional<QString>& disclosureText, TextScale textScale)
    : TranscriptLayout(transcript, disclosureText, textScale, Fonts::of(textScale)) {}

TranscriptLayout::TranscriptLayout(const CallTranscript& transcript,
                                   const std::optional<QString>& disclosureText, TextScale textScale,
                                   const Fonts& fonts)
    : scale(textScale), metrics(Metrics::of(textScale)), labelFont(fonts.label), textFont(fonts.text),
      disclosureFont(fonts.disclosure) {
    const auto& segments = transcript.segments;
    // Each name is measured once, however often its speaker comes back: the widest of the names is
    // the widest of them all.
    QStringList names;
    QSet<QString> seen;
    for (qsizetype i = 0; i < segments.size(); ++i)
        if (i == 0 || segments[i].speaker != segments[i - 1].speaker)
            if (const QString name = segments[i].displaySpeaker(); !seen.contains(name)) {
                seen.insert(name);
                names.append(name);
            }
    gutterWidth = gutter(names, labelFont, metrics.labelGap, scale);
    QHash<QString, QString> fitted;

    int position = 0;
    if (disclosureText && !disclosureText->isEmpty()) {
        disclosure = oneBlock(*disclosureText);
        position = int(disclosure->size()) + 1;
    }
    paragraphs.reserve(segments.size());
    ranges.reserve(segments.size());
    namedTurns.reserve(segments.size());
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const auto& segment = segments[i];
        const bool named = i == 0 || segment.speaker != segments[i - 1].speaker;
        namedTurns.append(named);
        Paragraph paragraph;
        if (named) {
            const QString full = segment.displaySpeaker();
            auto label = fitted.constFind(full);
            if (label == fitted.constEnd())
                label = fitted.insert(full, fitting(full, labelFont, gutterWidth - metrics.labelGap));
            paragraph.label = *label;
            if (paragraph.label != full)
                paragraph.toolTip = full;
        }
        paragraph.secondaryLabel = segment.track != QStringLiteral("mic");
        paragraph.text = oneBlock(segment.text);
        if (QString shown = Design::laidOutPart(paragraph.text, turnLimit); shown != paragraph.text) {
            paragraph.hidden = paragraph.text.mid(shown.size() - 1);
            paragraph.text = std::move(shown);
        }
        paragraph.spacingBefore = (i == 0 || !named) ? 0 : metrics.namedSpacing;
        const int length = int(paragraph.label.size() + 1 + paragraph.text.size() + 1);
        ranges.append({position, length});
        position += length;
        paragraphs.append(std::move(paragraph));
    }
}

void TranscriptLayout::fill(QTextDocument& document, const QPalette& palette) const {
    fill(document, palette, paragraphs.size());
}

void TranscriptLayout::fill(QTextDocument& document, const QPalette& palette, qsizetype turns) const {
    document.clear();
    document.setDocumentMargin(0);
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    bool first = true;
    auto nextBlock = [&](const QTextBlockFormat& format, const QTextCharFormat& charFormat) {
        if (first)
            cursor.setBlockFormat(format), cursor.setBlockCharFormat(charFormat);
        else
            cursor.insertBlock(format, charFormat);
        first = false;
    };

    if (disclosure) {
        QTextBlockFormat block;
        block.setLeftMargin(gutterWidth);
        block.setBottomMargin(metrics.paragraphSpacing);
        QTextCharFormat chars;
        chars.setFont(disclosureFont);
        chars.setForeground(palette.text());
        nextBlock(block, chars);
        cursor.block().setUserState(-1);
        cursor.insertText(*disclosure, chars);
    }

    // A handful of formats serve every turn: made once, their hashes kept.
    QTextOption::Tab tab(gutterWidth, QTextOption::LeftTab);
    QTextCharFormat textChars;
    textChars.setFont(textFont);
    textChars.setForeground(palette.text());
    const auto blockFormat = [&](double spacingBefore) {
        QTextBlockFormat block;
        block.setLeftMargin(gutterWidth);
        block.setTextIndent(-gutterWidth);
        block.setTabPositions({tab});
        block.setTopMargin(spacingBefore);
        block.setBottomMargin(metrics.paragraphSpacing);
        block.setLineHeight(metrics.lineSpacing, QTextBlockFormat::LineDistanceHeight);
        return block;
    };
    const QTextBlockFormat plainBlock = blockFormat(0), namedBlock = blockFormat(metrics.namedSpacing);
    QHash<QPair<bool, QString>, QTextCharFormat> labels;
    for (qsizetype i = 0; i < std::min(turns, paragraphs.size()); ++i) {
        const auto& paragraph = paragraphs[i];
        nextBlock(paragraph.spacingBefore > 0 ? namedBlock : plainBlock, textChars);
        cursor.block().setUserState(int(i));
        if (!paragraph.label.isEmpty()) {
            auto label = labels.find({paragraph.secondaryLabel, paragraph.toolTip});
            if (label == labels.end()) {
                QTextCharFormat format;
                format.setFont(labelFont);
                format.setForeground(paragraph.secondaryLabel ? palette.placeholderText() : palette.text());
                if (!paragraph.toolTip.isEmpty())
                    format.setToolTip(paragraph.toolTip);
                label = labels.insert({paragraph.secondaryLabel, paragraph.toolTip}, format);
            }
            cursor.insertText(paragraph.label, *label);
        }
        cursor.insertText(QStringLiteral("\t") + paragraph.text, textChars);
    }
    cursor.endEditBlock();
}

} // namespace corvane
