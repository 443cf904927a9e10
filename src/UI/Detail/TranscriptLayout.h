#pragma once

#include "Store/CallTranscript.h"
#include "UI/Design/TextScale.h"

#include <QFont>
#include <QList>
#include <QPalette>
#include <QString>

#include <optional>

class QTextDocument;

namespace corvane {

// One call's transcript as the document shows it: one block per turn, the speaker's name in a left
// gutter, more space above each change of speaker, and an optional note above the first turn.
// Pure: the same inputs give the same value; built on a change of transcript, note or scale only.
struct TranscriptLayout {
    struct Range {
        int position = 0; // UTF-16 units, like the document's positions
        int length = 0;   // the paragraph and its closing separator
        bool operator==(const Range&) const = default;
    };
    struct Paragraph {
        QString label;   // fitted; empty for a turn that is not named
        QString toolTip; // the full name of a shortened label
        bool secondaryLabel = false;
        QString text; // as shown: cut with "…" past turnLimit
        // What the cut leaves out, empty for a whole turn: Copy and find still reach it.
        QString hidden;
        double spacingBefore = 0;
    };
    struct Metrics {
        double labelSize, textSize, labelGap, paragraphSpacing, lineSpacing, namedSpacing, minGutter,
            maxGutter;
        static Metrics of(TextScale scale);
    };
    // The fonts of a scale. They read the screen, so they are made on the main thread; the layout
    // given them may be built on any thread.
    struct Fonts {
        QFont label, text, disclosure;
        static Fonts of(TextScale scale);
    };

    // The longest turn shown whole. Longer turns, and turns with a run of a thousand characters
    // without a break, come from an engine gone wrong; laying them out would hold the window (such
    // a run takes Qt quadratic time), so they are cut with "…" (Design::laidOutPart).
    static constexpr qsizetype turnLimit = 20000;

    TranscriptLayout(const CallTranscript& transcript, const std::optional<QString>& disclosure,
                     TextScale scale);
    TranscriptLayout(const CallTranscript& transcript, const std::optional<QString>& disclosure,
                     TextScale scale, const Fonts& fonts);

    TextScale scale;
    Metrics metrics;
    QFont labelFont;
    QFont textFont;
    QFont disclosureFont;
    std::optional<QString> disclosure; // present and not empty
    QList<Paragraph> paragraphs;
    QList<Range> ranges;
    QList<bool> namedTurns;
    double gutterWidth = 96;

    // Replaces the document's content: the disclosure block (user state -1), then one block per
    // turn whose user state is the segment's index, the first `turns` of them when given. Label
    // colours come from the palette.
    void fill(QTextDocument& document, const QPalette& palette) const;
    void fill(QTextDocument& document, const QPalette& palette, qsizetype turns) const;

    static double gutter(const QStringList& names, const QFont& font, double gap, TextScale scale);
    // The label, or its longest grapheme-whole prefix that fits with "…".
    static QString fitting(const QString& label, const QFont& font, double width);
};

} // namespace corvane
