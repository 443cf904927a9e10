// The transcript tab over a generated 3-hour call (2,000 turns, about 30,000 words, 12 speakers,
// some names too long for the gutter) at 800x600 offscreen, each against a baseline of the same run:
// building the document against Qt's plain-text document of the same text at the same width, and a
// playhead tick (one that changes the turn, one that keeps it) against a full repaint of the viewport.
// Then opening a call, as selecting it in the Calls window does (the detail made over the call store,
// its transcript read from the call folder, shown until its first paint): on the Transcript tab
// against a plain Qt text editor opening the same text from a file, and on the Summary tab for a
// 3-hour transcript against a 2-minute one. Three rounds, each against its own baseline, min /
// median / max.
#include "../tests/GeneratedTranscript.h"
#include "AppModel.h"
#include "AppModelServices.h"
#include "GeneratedCalls.h"
#include "Median.h"
#include "Platform/Simulated/SimAudioSystem.h"
#include "Store/CallStore.h"
#include "Support/App/AppPreferences.h"
#include "UI/Design/DesignFont.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/Detail/CallDetailView.h"
#include "UI/Detail/TranscriptBuilder.h"
#include "UI/Detail/TranscriptDocument.h"
#include "UI/Detail/TranscriptLayout.h"
#include "UI/Detail/TranscriptTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace corvane;
using bench::median;

namespace {

void layOutWhole(QTextDocument& document) {
    document.documentLayout()->blockBoundingRect(document.lastBlock());
    (void)document.size();
}

// Opening calls, as the Calls window opens them, each call once (its files read cold).
class Opening {
public:
    static constexpr int rounds = 3;
    static constexpr int opens = 5; // per round and kind; the median counts
    static constexpr int shortTurns = 20;
    static constexpr int longTurns = 2000;

    Opening() {
        qputenv("CORVANE_HOME", home_.path().toLocal8Bit());
        const QString calls = home_.path() + QStringLiteral("/calls");
        QDir().mkpath(calls);
        const QByteArray shortCall = json(test::generatedTranscript(shortTurns));
        const QByteArray longCall = json(test::generatedTranscript(longTurns));
        QString plain;
        for (const auto& s : test::generatedTranscript(longTurns).segments)
            plain += s.displaySpeaker() + u'\t' + s.text + u'\n';
        bench::write(plainFile(), plain.toUtf8());
        // One call per open: a warm-up and, per round, the Transcript tab and the Summary tab of
        // each length.
        for (int i = 0; i < 1 + rounds * opens * 3; ++i) {
            const QString folder = calls + QLatin1Char('/') + id(i);
            QDir().mkdir(folder);
            bench::write(folder + QStringLiteral("/meta.json"), bench::meta(i));
            bench::write(folder + QStringLiteral("/summary.json"), bench::summary(i));
            bench::write(folder + QStringLiteral("/transcript.json"), i % 3 == 0 ? shortCall : longCall);
        }
        AppModel::Services services;
        services.audio = &audio_;
        services.preferences = &preferences_;
        model_ = std::make_unique<AppModel>(std::move(services));
        model_->store().reload();
        model_->store().settle();
    }

    static QString id(int i) { return QStringLiteral("2026-%1").arg(i, 5, 10, QLatin1Char('0')); }
    QString plainFile() const { return home_.path() + QStringLiteral("/transcript.txt"); }
    int calls() const { return int(model_->store().calls().size()); }

    // Opening the call's detail in a window with its toolbar. On the Transcript tab, the time until
    // its first paint shows the transcript's text, made off the main thread and waited for as the
    // window waits for it; then the time until the whole text is in place (a long call's first
    // turns come first). On the Summary tab, the main thread's own time until the detail has shown
    // and taken in the transcript read beside it.
    struct Opened {
        double shown = 0;
        double whole = 0;
    };
    Opened detail(int call, DetailTab tab) {
        drain();
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadNanoseconds();
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* toolbar = new QToolBar(&window);
        layout->addWidget(toolbar);
        CallDetailController::Host host;
        host.model = model_.get();
        host.readsTranscriptOffMainThread = true;
        CallDetailView::Services services;
        services.preferences = &preferences_;
        services.toolbar = toolbar;
        services.transcripts = &builder_;
        auto* view = new CallDetailView(
            std::make_unique<CallDetailController>(std::move(host), id(call), tab), services, &window);
        layout->addWidget(view, 1);
        textScaleRoot(&window, preferences_);
        window.resize(800, 600);
        window.show();
        QApplication::processEvents();
        const auto waitFor = [](const std::function<bool()>& done) {
            while (!done())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        };
        waitFor([&] { return !view->controller().transcriptLoading(); });
        auto* document = window.findChild<TranscriptDocument*>();
        if (tab != DetailTab::transcript) {
            paint(window);
            const double spent = threadNanoseconds() - cpu;
            return {spent, spent};
        }
        waitFor([&] { return document && document->hasText(); });
        paint(window);
        Opened opened{double(timer.nsecsElapsed())};
        waitFor([&] { return document->isBuilt(); });
        paint(window);
        opened.whole = double(timer.nsecsElapsed());
        rest(*document);
        return opened;
    }

    // A plain text editor opening the same text.
    double plain() const {
        drain();
        QElapsedTimer timer;
        timer.start();
        QFile file(plainFile());
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        QPlainTextEdit editor;
        editor.setReadOnly(true);
        editor.setFont(Design::font(15, TextWeight::regular));
        editor.setPlainText(QString::fromUtf8(file.readAll()));
        editor.resize(800, 600);
        editor.show();
        QApplication::processEvents();
        paint(editor);
        return double(timer.nsecsElapsed());
    }

    // What the main thread still spends after the first paint while Qt lays out the rest of the
    // text in steps: in all, and its longest step.
    double restTotal = 0, restLongest = 0;

private:
    static QByteArray json(const CallTranscript& transcript) {
        QJsonArray segments;
        for (const auto& s : transcript.segments)
            segments.append(QJsonObject{{"start", s.start},
                                        {"end", s.end},
                                        {"speaker", s.speaker},
                                        {"track", s.track},
                                        {"text", s.text}});
        return QJsonDocument(QJsonObject{{"backend", "local"}, {"model", "base"}, {"segments", segments}})
            .toJson(QJsonDocument::Compact);
    }
    // What the previous opening left to the event loop (its deferred deletions) is not the next's.
    static void drain() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    static double threadNanoseconds() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
    }
    // The paint the offscreen platform would defer past processEvents, done now.
    static void paint(QWidget& widget) {
        QEvent request(QEvent::UpdateRequest);
        QApplication::sendEvent(widget.window(), &request);
        QApplication::processEvents();
    }
    void rest(TranscriptDocument& document) {
        QTextDocument* text = document.document();
        double total = 0;
        while (!text->lastBlock().layout() || text->lastBlock().layout()->lineCount() == 0) {
            // The main thread's own time: waiting for the next step costs nothing.
            const double before = threadNanoseconds();
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            const double spent = threadNanoseconds() - before;
            total += spent;
            restLongest = std::max(restLongest, spent);
        }
        restTotal = std::max(restTotal, total);
    }

    QTemporaryDir home_;
    SimAudioSystem audio_;
    AppPreferences preferences_{PreferenceStore::memory()};
    TranscriptBuilder builder_;
    std::unique_ptr<AppModel> model_;
};

// Three ratios, sorted: min, median, max.
struct Spread {
    std::vector<double> ratios;
    void add(double ratio) {
        ratios.push_back(ratio);
        std::sort(ratios.begin(), ratios.end());
    }
    double median() const { return ratios[ratios.size() / 2]; }
};

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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

    Opening opening;
    std::printf("\nopening a call, %d calls, median of %d opens a round:\n", opening.calls(), Opening::opens);
    opening.detail(0, DetailTab::transcript); // fonts, icons and the worker, once
    opening.plain();
    Spread transcriptTab, wholeText, summaryTab;
    for (int round = 0; round < Opening::rounds; ++round) {
        std::vector<double> shown, whole, editor, longSummary, shortSummary;
        for (int i = 0; i < Opening::opens; ++i) {
            const int call = 1 + (round * Opening::opens + i) * 3;
            const Opening::Opened opened = opening.detail(call, DetailTab::transcript);
            shown.push_back(opened.shown);
            whole.push_back(opened.whole);
            editor.push_back(opening.plain());
            // Each length goes first in turn: whichever follows the Transcript tab's teardown
            // meets colder caches.
            const int first = call + 1 + i % 2, second = call + 2 - i % 2;
            const double a = opening.detail(first, DetailTab::summary).shown;
            const double b = opening.detail(second, DetailTab::summary).shown;
            longSummary.push_back(first % 3 == 0 ? b : a);
            shortSummary.push_back(first % 3 == 0 ? a : b);
        }
        const double d = medianOf(shown), w = medianOf(whole), p = medianOf(editor);
        const double l = medianOf(longSummary), m = medianOf(shortSummary);
        transcriptTab.add(d / p);
        wholeText.add(w / p);
        summaryTab.add(l / m);
        std::printf(
            "  round %d: Transcript tab %.1f ms (whole text %.1f ms), plain editor %.1f ms, ratio %.2f "
            "(%.2f); Summary tab 3 h %.1f ms, 2 min %.1f ms, ratio %.2f\n",
            round + 1, d / 1e6, w / 1e6, p / 1e6, d / p, w / p, l / 1e6, m / 1e6, l / m);
    }
    std::printf("opening a 3-hour call on its Transcript tab against a plain editor: %.2f / %.2f / %.2f "
                "(target <= 3)\n",
                transcriptTab.ratios.front(), transcriptTab.median(), transcriptTab.ratios.back());
    std::printf("  until its whole text is in place: %.2f / %.2f / %.2f\n", wholeText.ratios.front(),
                wholeText.median(), wholeText.ratios.back());
    std::printf("opening it on its Summary tab against a 2-minute call (the main thread's time): "
                "%.2f / %.2f / %.2f (target <= 1.2)\n",
                summaryTab.ratios.front(), summaryTab.median(), summaryTab.ratios.back());
    std::printf("after the first paint Qt lays out the rest of the text in steps: at most %.0f ms of the "
                "main thread, the longest step %.1f ms\n",
                opening.restTotal / 1e6, opening.restLongest / 1e6);
    return 0;
}
