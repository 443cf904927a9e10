// The transcript tab over a generated 3-hour call (2,000 turns, about 30,000 words, 12 speakers,
// some names too long for the gutter) at 800x600 offscreen, each against a baseline of the same run:
// building the document against Qt's plain-text document of the same text at the same width, and a
// playhead tick (one that changes the turn, one that keeps it) against a full repaint of the viewport.
#include "../tests/GeneratedTranscript.h"
#include "Median.h"
#include "UI/Design/DesignFont.h"
#include "UI/Detail/TranscriptDocument.h"
#include "UI/Detail/TranscriptLayout.h"
#include "UI/Detail/TranscriptTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdio>

using namespace corvane;
using bench::median;

namespace {

void layOutWhole(QTextDocument& document) {
    document.documentLayout()->blockBoundingRect(document.lastBlock());
    (void)document.size();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Design::overrideFontRatio(1.0);
    const CallTranscript transcript = test::generatedTranscript();
    const double width = 96 + 520;

    const double build = median(5, [&] {
        const TranscriptLayout layout(transcript, std::nullopt, TextScale::standard);
        QTextDocument document;
        layout.fill(document, QApplication::palette());
        document.setTextWidth(layout.gutterWidth + 520);
        layOutWhole(document);
    });
    QString plain;
    for (const auto& s : transcript.segments)
        plain += s.displaySpeaker() + '\t' + s.text + '\n';
    const double plainBuild = median(5, [&] {
        QTextDocument document;
        document.setPlainText(plain);
        document.setTextWidth(width);
        layOutWhole(document);
    });

    TranscriptTextView::Inputs inputs;
    inputs.transcript = transcript;
    inputs.audioAvailable = true;
    inputs.isPlaying = true;
    inputs.following = false; // ticks without scrolling: the tint and the bar only
    TranscriptTextView view(inputs);
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();
    auto* document = view.document();
    // Ticks measure an open transcript, not Qt's layout of it still going on in steps.
    layOutWhole(*document->document());
    QApplication::processEvents();
    // Ticks over the turns in view, so that their bands are painted.
    int step = 0;
    double time = 1;
    // The paint the invalidation asks for, done now: the offscreen platform defers update
    // requests past processEvents, which would leave them out of the measure.
    const auto flushPaint = [&] {
        QEvent request(QEvent::UpdateRequest);
        QApplication::sendEvent(view.window(), &request);
        QApplication::processEvents();
    };
    const double change = median(41, [&] {
        time = 1 + (++step % 8) * 5.4; // the next turn, among those on screen
        inputs.currentTime = time;
        view.update(inputs);
        flushPaint();
    });
    const double keep = median(41, [&] {
        time += 0.001;
        inputs.currentTime = time;
        view.update(inputs);
        flushPaint();
    });
    const double repaint = median(41, [&] {
        document->viewport()->repaint();
        QApplication::processEvents();
    });

    const double strip = median(41, [&] {
        document->viewport()->repaint(QRect(0, 100, 800, 60));
        QApplication::processEvents();
    });
    std::printf("a 60-pixel strip repainted: %.3f ms\n", strip / 1e6);
    std::printf("build: %.2f ms, plain text %.2f ms, ratio %.2f (target <= 3)\n", build / 1e6,
                plainBuild / 1e6, build / plainBuild);
    std::printf("tick changing the turn: %.3f ms, full repaint %.3f ms, ratio %.3f (target <= 0.3)\n",
                change / 1e6, repaint / 1e6, change / repaint);
    std::printf("tick keeping the turn: %.4f ms, ratio %.4f (target <= 0.02)\n", keep / 1e6, keep / repaint);
    return 0;
}
