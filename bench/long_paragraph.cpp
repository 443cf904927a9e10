// One paragraph of 1 MB, as a summary service or a transcription engine gone wrong may write it,
// with spaces ("word word …") and without (one 1 MB word): opening the overview that holds it and
// the transcript turn that holds it, each until it is laid out and painted at 800x600 offscreen,
// against laying the same text out once in Qt's plain-text document at the same width.
#include "Median.h"
#include "UI/Design/DesignFont.h"
#include "UI/Detail/SummaryView.h"
#include "UI/Detail/TranscriptDocument.h"
#include "UI/Detail/TranscriptTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdio>
#include <utility>

using namespace corvane;
using bench::median;

namespace {

// Shows the widget and lets layout and the first paint happen, as opening it in a window does.
void open(QWidget& widget) {
    widget.resize(800, 600);
    widget.show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    QEvent request(QEvent::UpdateRequest);
    QApplication::sendEvent(widget.window(), &request);
    QApplication::processEvents();
}

double plainLayout(const QString& text) {
    return median(3, [&] {
        QTextDocument document;
        document.setPlainText(text);
        document.setTextWidth(520);
        document.documentLayout()->blockBoundingRect(document.lastBlock());
        (void)document.size();
    });
}

double transcript(const QString& text) {
    return median(3, [&] {
        TranscriptTextView::Inputs inputs;
        inputs.transcript.segments = {
            {0, 4, QStringLiteral("Dana"), QStringLiteral("system"), text},
            {4, 8, QStringLiteral("Me"), QStringLiteral("mic"), QStringLiteral("Sure.")}};
        inputs.audioAvailable = true;
        TranscriptTextView view(inputs);
        open(view);
        // Everything below the fold too: find and scrolling reach the whole turn.
        QTextDocument* document = view.document()->document();
        document->documentLayout()->blockBoundingRect(document->lastBlock());
    });
}

double overview(const QString& text) {
    return median(3, [&] {
        SummaryView::Inputs inputs;
        inputs.summary.title = QStringLiteral("A long call");
        inputs.summary.overview = text;
        QScrollArea area;
        area.setWidgetResizable(true);
        area.setWidget(new SummaryView(inputs));
        open(area);
    });
}

void report(const char* what, const char* form, double measured, double baseline) {
    std::printf("%s, %s: %.1f ms, plain document %.1f ms, ratio %.2f (target <= 3)\n", what, form,
                measured / 1e6, baseline / 1e6, measured / baseline);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Design::overrideFontRatio(1.0);
    const QString words = QStringLiteral("word ").repeated(200'000);
    const QString oneWord = QString(1'000'000, QLatin1Char('w'));
    for (const auto& [form, text] : {std::pair{"words", words}, std::pair{"one word", oneWord}}) {
        const double baseline = plainLayout(text);
        report("transcript turn", form, transcript(text), baseline);
        report("overview", form, overview(text), baseline);
    }
    return 0;
}
