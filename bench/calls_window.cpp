// The Calls window's list over 10,000 generated calls (the call-store bench's home), offscreen at
// the sidebar's first width, each against a baseline measured in the same run: laying out every
// row once (each row measured and painted into an image by a fresh row delegate) for building the
// list to its first paint and for scrolling it from top to bottom a page at a time, and the
// store's own matching pass of each keystroke for the list taking that pass and painting it.
#include "GeneratedCalls.h"
#include "Platform/Simulated/SimFileEventSource.h"
#include "Platform/Simulated/SimTrash.h"
#include "Store/CallScanCache.h"
#include "Store/CallStore.h"
#include "Support/Foundation/ManualClock.h"
#include "Support/Foundation/Timestamps.h"
#include "UI/Calls/CallRowDelegate.h"
#include "UI/Calls/CallsWindow.h"
#include "UI/Design/DesignFont.h"
#include "UI/ViewModels/Calls/CallsListModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace corvane;

namespace {
constexpr int rounds = 5;
constexpr int sidebarWidth = 280;
constexpr int sidebarHeight = 720;

double milliseconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

double best(const std::function<double()>& round) {
    double fastest = 1e300;
    for (int i = 0; i < rounds; ++i)
        fastest = std::min(fastest, round());
    return fastest;
}

void line(const char* what, double ms, double baseline, const char* against, const char* target) {
    std::printf("%-44s %9.2f ms   %6.3f × %s   target %s\n", what, ms, ms / baseline, against, target);
}

// The list as the Calls window's sidebar has it, shown and painted once.
struct Sidebar {
    explicit Sidebar(CallsListModel& model) {
        view.resize(sidebarWidth, sidebarHeight);
        delegate = CallsWindow::setUpList(&view, model);
        view.show();
        paint();
    }
    // What the change asked to be painted, painted now (the offscreen platform may defer it past
    // processEvents, which would leave it out of the measure).
    void paint() {
        view.viewport()->repaint();
        QApplication::processEvents();
    }
    QListView view;
    CallRowDelegate* delegate = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Design::overrideFontRatio(1.0);

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const QString calls = folder.path() + "/calls";
    QDir().mkpath(calls);
    QList<QStringList> texts;
    QStringList folders;
    if (bench::generateCalls(calls, texts, folders) < 0)
        return 1;
    auto cache = std::make_shared<CallScanCache>(calls);
    const QList<CallRecord> records = cache->scan();
    cache->updateIndexes(records);

    ManualClock clock(*Timestamps::date("2026-03-28T18:00:00Z"));
    SimFileEventSource events;
    SimTrash trash(folder.path() + "/trash");
    CallStore store(cache, CallStore::Services{&clock, &events, &trash});
    // Three calls are being recorded: their rows tick once a second.
    const QSet<QString> live{records[0].id(), records[1].id(), records[2].id()};
    CallsListModel::Context context;
    context.activity = [&live](const CallRecord& record) -> CallActivity {
        if (live.contains(record.id()))
            return CallActivity::LiveRecording{};
        return CallActivity::Settled{};
    };
    context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    context.zone = QTimeZone::utc();
    std::printf("%lld calls, best of %d rounds\n\n", static_cast<long long>(records.size()), rounds);

    // Baseline: every row measured and painted once into an image, by a delegate with no heights yet.
    CallsListModel rows(store, clock, clock, context);
    rows.show(records, {}, {});
    // At the width the list gives its rows (the sidebar less its scroll bar).
    Sidebar shown(rows);
    QListView& host = shown.view;
    const int rowWidth = host.viewport()->width();
    QImage image(rowWidth, 200, QImage::Format_ARGB32_Premultiplied);
    const double layOutEveryRow = best([&] {
        CallRowDelegate fresh;
        return milliseconds([&] {
            QPainter painter(&image);
            for (int row = 0; row < rows.rowCount(); ++row) {
                QStyleOptionViewItem option;
                option.initFrom(host.viewport());
                option.widget = &host;
                option.font = host.font();
                option.rect = QRect(0, 0, rowWidth, 200);
                const QModelIndex index = rows.index(row);
                option.rect.setHeight(fresh.sizeHint(option, index).height());
                painter.fillRect(option.rect, option.palette.base());
                fresh.paint(&painter, option, index);
            }
        });
    });
    std::printf("%-44s %9.2f ms   (%d rows, %d px wide)\n", "baseline: lay out every row once",
                layOutEveryRow, rows.rowCount(), rowWidth);

    // (a) The list model built over the calls and the list shown to its first paint.
    const double firstPaint = best([&] {
        return milliseconds([&] {
            CallsListModel model(store, clock, clock, context);
            model.show(records, {}, {});
            Sidebar sidebar(model);
        });
    });
    line("(a) build the list and paint it first", firstPaint, layOutEveryRow, "baseline", "<= 0.25");

    // (b) From top to bottom a page at a time, each page painted.
    CallsListModel model(store, clock, clock, context);
    model.show(records, {}, {});
    Sidebar sidebar(model);
    QScrollBar* bar = sidebar.view.verticalScrollBar();
    int pages = 0;
    const double scrolling = best([&] {
        bar->setValue(0);
        sidebar.paint();
        pages = 0;
        return milliseconds([&] {
            for (int at = 0; at < bar->maximum(); at = std::min(bar->maximum(), at + bar->pageStep())) {
                bar->setValue(std::min(bar->maximum(), at + bar->pageStep()));
                sidebar.paint();
                ++pages;
            }
        });
    });
    char what[96];
    std::snprintf(what, sizeof what, "(b) scroll to the bottom, %d pages", pages);
    line(what, scrolling, layOutEveryRow, "baseline", "<= 1.5");

    // A second of a live clock repaints the live rows alone.
    bar->setValue(0);
    sidebar.paint();
    int repainted = 0;
    const auto counting = QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++repainted; });
    clock.advance(1.0);
    QObject::disconnect(counting);
    const bool onlyLiveRows = repainted == model.liveRowCount();
    std::printf("%-44s %9d rows   (%d live)\n", "a second of live clocks changes", repainted,
                model.liveRowCount());
    std::printf("\n");

    // (c) Search as you type: the store's matching pass of each keystroke, against the list taking
    // what that pass publishes and painting it.
    const QString query = QStringLiteral("quokka");
    double matching = 0;
    double listing = 0;
    for (int typed = 1; typed <= query.size(); ++typed) {
        const QString prefix = query.left(typed);
        QHash<QString, CallSearchMatch> matches;
        const double pass =
            best([&] { return milliseconds([&] { matches = cache->match(prefix, SearchScope::all); }); });
        QList<CallRecord> visible;
        for (const CallRecord& record : records)
            if (matches.contains(record.id()))
                visible.append(record);
        // Each round starts from the list the previous keystroke left.
        const QString before = query.left(typed - 1);
        const auto previous =
            before.isEmpty() ? QHash<QString, CallSearchMatch>{} : cache->match(before, SearchScope::all);
        QList<CallRecord> previousVisible;
        for (const CallRecord& record : records)
            if (before.isEmpty() || previous.contains(record.id()))
                previousVisible.append(record);
        const double update = best([&] {
            model.show(previousVisible, previous, before);
            sidebar.paint();
            return milliseconds([&] {
                model.show(visible, matches, prefix);
                sidebar.paint();
            });
        });
        std::printf("  \"%s\": %6lld calls   pass %8.2f ms   list %8.2f ms\n", qPrintable(prefix),
                    static_cast<long long>(visible.size()), pass, update);
        matching += pass;
        listing += update;
    }
    line("(c) list updates while typing, six keys", listing, matching, "matching passes", "<= 0.5");

    const bool met = firstPaint <= 0.25 * layOutEveryRow && scrolling <= 1.5 * layOutEveryRow &&
                     listing <= 0.5 * matching && onlyLiveRows;
    std::printf("\n%s\n", met ? "targets met" : "targets NOT met");
    return met ? 0 : 2;
}
