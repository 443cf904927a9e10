// The Calls window's sidebar without pixels: the day sections, the texts of a row, the marked
// matches, and the list model over a real call store, changed by diffs and never reset.
#include "UI/ViewModels/Calls/CallsListModel.h"
#include "UI/ViewModels/Calls/DaySections.h"

#include "Platform/Simulated/SimFileEventSource.h"
#include "Platform/Simulated/SimProcessInfo.h"
#include "Platform/Simulated/SimTrash.h"
#include "Store/CallStore.h"
#include "Support/Foundation/ManualClock.h"
#include "Support/Foundation/Timestamps.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

const QTimeZone berlin("Europe/Berlin");
const QLocale english(QLocale::English, QLocale::UnitedStates);

QDateTime at(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toTimeZone(berlin);
}

TEST(DaySections, LabelsByDayInTheGivenZone) {
    // Saturday 2026-03-14, late evening in Berlin (already the 15th in UTC+2 zones further east).
    const QDateTime now = at("2026-03-14T23:30:00+01:00");
    struct Case {
        const char* start;
        const char* label;
    } cases[] = {
        {"2026-03-14T00:00:00+01:00", "Today"},
        {"2026-03-13T23:59:59+01:00", "Yesterday"},
        {"2026-03-13T00:00:00+01:00", "Yesterday"},
        {"2026-03-12T12:00:00+01:00", "Thursday"},
        {"2026-03-07T00:00:01+01:00", "Saturday"},
        {"2026-03-07T00:00:00+01:00", "March 2026"},
        {"2026-02-27T09:00:00+01:00", "February 2026"},
        {"2026-03-13T23:30:00Z", "Today"}, // already the 14th in Berlin
    };
    for (const Case& c : cases)
        EXPECT_EQ(DaySections::label(at(c.start), now, english, berlin), QString::fromUtf8(c.label))
            << c.start;
    EXPECT_EQ(DaySections::label(DaySections::startOf("not a date"), now, english, berlin), "January 1");
}

CallRecord record(const QString& id, const QString& startedAt, std::optional<double> duration = 125,
                  std::optional<QString> endedBy = std::nullopt) {
    CallRecord call;
    call.meta.id = id;
    call.meta.title = QStringLiteral("Weekly sync");
    call.meta.source.name = QStringLiteral("Slack");
    call.meta.startedAt = startedAt;
    call.meta.durationSeconds = duration;
    call.meta.endedBy = endedBy;
    call.meta.status = CallStatus::done;
    call.folderName = id;
    return call;
}

// Where each character of the text lands on one laid-out line, in visual order.
QList<double> visualX(const QString& text) {
    QTextLayout layout(text, QFont());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    QList<double> xs;
    for (int i = 0; i < text.size(); ++i)
        xs.append(line.cursorToX(i));
    return xs;
}

TEST(CallRowText, ASourceNamesDirectionStaysInsideTheName) {
    // An unclosed override in the name, an Arabic name and a plain one: the duration after the
    // name reads left to right whatever the name holds.
    for (const QString& source : {QString("Zo") + QChar(0x202e) + "om", QString::fromUtf8("اجتماع"),
                                  QString("Zo") + QChar(0x2067) + "om"}) {
        CallRecord call = record("a", "2026-03-14T09:05:00Z", 1800);
        call.meta.source.name = source;
        const CallRowText text =
            CallRowText::make(call, CallActivity::Settled{}, std::nullopt, english, QTimeZone::utc());
        EXPECT_TRUE(text.fullLine.contains(QChar(0x2068) + source + QChar(0x2069)))
            << text.fullLine.toStdString();
        const qsizetype at = text.fullLine.indexOf(QStringLiteral("30 min"));
        ASSERT_GE(at, 0) << text.fullLine.toStdString();
        const QList<double> xs = visualX(text.fullLine);
        for (qsizetype i = at; i + 1 < at + 6; ++i)
            EXPECT_LT(xs[i], xs[i + 1]) << "\"30 min\" turned around in " << text.fullLine.toStdString();
        EXPECT_LT(xs[0], xs[at]) << "the time still leads the line";
    }
    CallRecord plain = record("a", "2026-03-14T09:05:00Z", 1800);
    EXPECT_FALSE(CallRowText::make(plain, CallActivity::Settled{}, std::nullopt, english, QTimeZone::utc())
                     .fullLine.contains(QChar(0x2068)))
        << "a name without direction is left as it is";
}

TEST(CallRowText, LinesClockAndExcerpt) {
    const CallRecord plain = record("a", "2026-03-14T09:05:00Z");
    CallRowText text =
        CallRowText::make(plain, CallActivity::Settled{}, std::nullopt, english, QTimeZone::utc());
    EXPECT_EQ(text.title, "Weekly sync");
    EXPECT_TRUE(text.fullLine.endsWith(QString::fromUtf8(" · Slack · 2 min, 5 sec")))
        << text.fullLine.toStdString();
    EXPECT_TRUE(text.shortLine.endsWith(QString::fromUtf8("AM · 2 min, 5 sec")))
        << text.shortLine.toStdString();
    EXPECT_FALSE(text.showsClock);
    EXPECT_FALSE(text.excerpt);
    EXPECT_EQ(text.accessibleName(), "Weekly sync, " + text.fullLine);

    const CallRecord interrupted = record("b", "2026-03-14T09:05:00Z", std::nullopt, "sleep");
    text = CallRowText::make(interrupted, CallActivity::Settled{}, QStringLiteral("…the plan…"), english,
                             QTimeZone::utc());
    EXPECT_TRUE(text.fullLine.endsWith(QString::fromUtf8("AM · Slack · interrupted")))
        << text.fullLine.toStdString();
    EXPECT_FALSE(text.fullLine.contains(QString::fromUtf8("·  ·"))) << text.fullLine.toStdString();
    EXPECT_TRUE(text.shortLine.endsWith(QString::fromUtf8("AM · interrupted")))
        << text.shortLine.toStdString();
    EXPECT_EQ(text.excerpt, QString::fromUtf8("…the plan…"));
    EXPECT_EQ(text.accessibleName(), "Weekly sync, " + text.fullLine + QString::fromUtf8(", …the plan…"));

    CallRecord summarized = plain;
    summarized.summary = CallSummary{};
    summarized.summary->overview = QStringLiteral("We went through the roadmap.");
    EXPECT_EQ(CallRowText::make(summarized, CallActivity::Settled{}, std::nullopt, english, QTimeZone::utc())
                  .excerpt,
              "We went through the roadmap.");

    struct ClockCase {
        CallActivity activity;
        bool clock;
    } clocks[] = {
        {CallActivity::LiveRecording{}, true},
        {CallActivity::RecordingWithoutControls{true}, true},
        {CallActivity::RecordingWithoutControls{false}, false},
        {CallActivity::Processing{}, false},
    };
    for (const ClockCase& c : clocks)
        EXPECT_EQ(CallRowText::make(plain, c.activity, std::nullopt, english, QTimeZone::utc()).showsClock,
                  c.clock);
    text = CallRowText::make(plain, CallActivity::LiveRecording{}, std::nullopt, english, QTimeZone::utc());
    EXPECT_TRUE(text.clockLine(at("2026-03-14T09:12:05Z")).endsWith(QString::fromUtf8("AM · Slack · 07:05")))
        << text.clockLine(at("2026-03-14T09:12:05Z")).toStdString();
}

TEST(CallRowText, HighlightsEveryOccurrenceFolded) {
    struct Case {
        const char* text;
        const char* query;
        QList<TextRange> ranges;
    } cases[] = {
        {"My Résumé and RESUME", "resume", {{3, 6}, {14, 6}}},
        {"aaaa", "aa", {{0, 2}, {2, 2}}},
        {"anything", "", {}},
        {"anything", "   ", {}},
        {"nothing here", "zebra", {}},
        {"Ｆｕｌｌ width", "full", {{0, 4}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallRowText::highlights(QString::fromUtf8(c.text), QString::fromUtf8(c.query)), c.ranges)
            << c.text << " / " << c.query;
    // Decomposed input: the mark covers the combining accent too.
    const QString decomposed = QStringLiteral("Re\u0301sume\u0301!");
    EXPECT_EQ(CallRowText::highlights(decomposed, "resume"), (QList<TextRange>{{0, 8}}));
}

// Every change signal of a model, counted.
struct ModelSignals {
    int resets = 0, inserts = 0, removes = 0, changes = 0, moves = 0, layouts = 0;
    QList<std::pair<int, int>> changed;
    explicit ModelSignals(QAbstractItemModel& model) {
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++resets; });
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, [this] { ++layouts; });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, [this] { ++moves; });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this] { ++inserts; });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this] { ++removes; });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             ++changes;
                             changed.append({from.row(), to.row()});
                         });
    }
};

QByteArray meta(const QString& id, const QString& status, const QString& startedAt, const QString& title) {
    return QJsonDocument(QJsonObject{{"id", id},
                                     {"source", QJsonObject{{"name", "Slack"}}},
                                     {"title", title},
                                     {"startedAt", startedAt},
                                     {"durationSeconds", 600},
                                     {"status", status},
                                     {"tracks", QJsonObject{}}})
        .toJson(QJsonDocument::Compact);
}

class CallsListModelTest : public testing::Test {
protected:
    CallsListModelTest() {
        const LockOwner& self = ProcessIdentity::current();
        processes.setRunning(self.pid, ProcessSnapshot{self.processStart, self.program});
        QObject::connect(&store, &CallStore::scanFinished, [this] { ++scans; });
        clock.setNow(*Timestamps::date("2026-03-14T18:00:00Z"));
    }
    void write(const QString& id, const QString& status, const QString& startedAt, const QString& title) {
        ASSERT_TRUE(test::writeFile(test::home() + "/calls/" + id + "/meta.json",
                                    meta(id, status, startedAt, title)));
    }
    void reload() {
        const int target = scans + 1;
        store.reload();
        ASSERT_TRUE(test::processEventsUntil([&] { return scans >= target; }, 60'000));
        settle();
    }
    // Lets the list take what the store published.
    void settle() { QCoreApplication::processEvents(); }
    void search(const QString& query) {
        store.search(query, SearchScope::all);
        clock.advance(0.15);
        ASSERT_TRUE(test::processEventsUntil([&] { return !store.searching(); }, 60'000));
        settle();
    }
    // Ten minutes apart, newest first, from 17:00 UTC on the day of the clock.
    static QString startOf(int i) {
        return Timestamps::string(*Timestamps::date("2026-03-14T17:00:00Z") - std::chrono::minutes(10 * i));
    }
    std::unique_ptr<CallsListModel> makeList() {
        CallsListModel::Context context;
        context.activity = [this](const CallRecord& record) -> CallActivity {
            if (const auto given = activities.constFind(record.id()); given != activities.constEnd())
                return *given;
            if (live.contains(record.id()))
                return CallActivity::LiveRecording{};
            return CallActivity::Settled{};
        };
        context.stage = [this](const QString& id) -> std::optional<QString> {
            if (const auto given = stages.constFind(id); given != stages.constEnd())
                return *given;
            return std::nullopt;
        };
        context.locale = english;
        context.zone = QTimeZone::utc();
        return std::make_unique<CallsListModel>(store, clock, clock, context);
    }
    QStringList texts(const CallsListModel& list, int role = Qt::DisplayRole) {
        QStringList out;
        for (int row = 0; row < list.rowCount(); ++row)
            out.append(list.data(list.index(row), role).toString());
        return out;
    }

    ManualClock clock;
    SimFileEventSource events;
    SimTrash trash{test::home() + "/sim-trash"};
    SimProcessInfo processes{ProcessIdentity::current().pid};
    std::shared_ptr<CallScanCache> cache =
        std::make_shared<CallScanCache>(test::home() + "/calls", LockFile::lookup(processes));
    CallStore store{cache, CallStore::Services{&clock, &events, &trash}};
    QSet<QString> live;
    QHash<QString, CallActivity> activities;
    QHash<QString, QString> stages;
    int scans = 0;
};

// Every status and activity a row can show: the badge the delegate paints, the word a screen
// reader reads, and the tooltip of a recording made by another copy.
TEST_F(CallsListModelTest, EachRowCarriesItsStatusBadge) {
    using Mark = StatusViewModel::Mark;
    struct Case {
        const char* id;
        const char* status;
        CallActivity activity;
        std::optional<QString> stage;
        bool shown;
        const char* word;
        Mark mark;
        bool emphasized;
        const char* tooltip;
    } cases[] = {
        {"done", "done", CallActivity::Settled{}, {}, false, "Done", Mark::none, false, ""},
        {"failed", "failed", CallActivity::Settled{}, {}, true, "Failed", Mark::attention, true, ""},
        {"live",
         "recording",
         CallActivity::LiveRecording{},
         {},
         true,
         "Recording",
         Mark::recording,
         true,
         ""},
        {"other",
         "recording",
         CallActivity::RecordingWithoutControls{true},
         {},
         true,
         "Recording",
         Mark::recording,
         true,
         "Recorded by another copy of Corvane"},
        {"stale",
         "recording",
         CallActivity::RecordingWithoutControls{false},
         {},
         true,
         "Recording",
         Mark::recording,
         true,
         ""},
        {"waiting",
         "recorded",
         CallActivity::Waiting{Prerequisite::model},
         {},
         true,
         "Waiting for setup",
         Mark::waiting,
         false,
         ""},
        {"checking",
         "recording",
         CallActivity::CheckingOwnership{},
         {},
         true,
         "Checking recording ownership",
         Mark::checkingOwnership,
         false,
         ""},
        {"unfinished",
         "transcribing",
         CallActivity::NotFinished{},
         {},
         true,
         "Not finished",
         Mark::notFinished,
         false,
         ""},
        {"staged", "transcribing", CallActivity::Processing{}, QString("Transcribing the call"), true,
         "Transcribing the call", Mark::spinner, false, ""},
        {"queued",
         "summarizing",
         CallActivity::Processing{},
         {},
         true,
         "Writing notes",
         Mark::spinner,
         false,
         ""},
        {"recorded", "recorded", CallActivity::Settled{}, {}, true, "Queued", Mark::none, false, ""},
    };
    int i = 0;
    for (const Case& c : cases) {
        write(c.id, c.status, startOf(i++), QString::fromLatin1(c.id) + " call");
        activities.insert(c.id, c.activity);
        if (c.stage)
            stages.insert(c.id, *c.stage);
    }
    reload();
    auto list = makeList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QModelIndex index = list->index(list->rowOf(c.id));
        const auto badge = index.data(CallsListModel::StatusBadgeRole).value<StatusViewModel::Badge>();
        EXPECT_EQ(badge.shown, c.shown);
        EXPECT_EQ(badge.word, c.word);
        EXPECT_EQ(badge.mark, c.mark);
        EXPECT_EQ(badge.emphasized, c.emphasized);
        EXPECT_EQ(badge.tooltip, c.tooltip);
        // The row's value is the word even where no badge shows, as the status view words it.
        EXPECT_EQ(index.data(Qt::AccessibleDescriptionRole).toString(), c.word);
        EXPECT_EQ(index.data(Qt::ToolTipRole).toString(),
                  *c.tooltip ? QString::fromLatin1(c.tooltip) : QString::fromLatin1(c.id) + " call");
    }
}

TEST_F(CallsListModelTest, SectionsHeadersAndRowsOverTheStore) {
    write("c1", "done", "2026-03-14T09:00:00Z", "Standup");
    write("c2", "done", "2026-03-13T15:00:00Z", "Hiring plan");
    write("c3", "failed", "2026-03-02T10:00:00Z", "Budget review");
    write("c4", "done", "2026-03-14T08:00:00Z", "Budget sync");
    reload();
    auto list = makeList();
    EXPECT_EQ(texts(*list), (QStringList{"Today", "Standup", "Budget sync", "Yesterday", "Hiring plan",
                                         "March 2026", "Budget review"}));
    EXPECT_EQ(list->callIDs(), (QStringList{"c1", "c4", "c2", "c3"}));
    EXPECT_EQ(list->callCount(), 4);
    EXPECT_EQ(list->rowOf("c2"), 4);
    EXPECT_EQ(list->callID(3), std::nullopt) << "a header";
    EXPECT_EQ(list->flags(list->index(0)), Qt::NoItemFlags) << "headers cannot be selected or reached";
    EXPECT_TRUE(list->flags(list->index(1)) & Qt::ItemIsSelectable);
    EXPECT_EQ(list->data(list->index(0), CallsListModel::HeaderCountRole).toString(), "");
    EXPECT_EQ(list->data(list->index(6), Qt::AccessibleDescriptionRole).toString(), "Failed");
    EXPECT_TRUE(list->data(list->index(1), Qt::AccessibleTextRole).toString().startsWith("Standup, "));

    std::unique_ptr<QMimeData> dragged(list->mimeData({list->index(1)}));
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->urls(), QList<QUrl>{QUrl::fromLocalFile(test::home() + "/calls/c1/")});
    EXPECT_EQ(list->mimeData({list->index(0)}), nullptr) << "a header drags nothing";

    // Searching removes rows and counts the matches in the first header, without a reset.
    ModelSignals seen(*list);
    search("budget");
    EXPECT_EQ(texts(*list), (QStringList{"Today", "Budget sync", "March 2026", "Budget review"}));
    EXPECT_EQ(list->data(list->index(0), CallsListModel::HeaderCountRole).toString(), "2 calls");
    EXPECT_EQ(list->data(list->index(0), Qt::AccessibleTextRole).toString(), "Today, 2 matching calls");
    EXPECT_EQ(list->data(list->index(2), CallsListModel::HeaderCountRole).toString(), "");
    search("");
    EXPECT_EQ(list->callIDs(), (QStringList{"c1", "c4", "c2", "c3"}));
    EXPECT_EQ(list->data(list->index(0), CallsListModel::HeaderCountRole).toString(), "");
    EXPECT_EQ(seen.resets + seen.layouts + seen.moves, 0);
    EXPECT_GT(seen.removes, 0);
    EXPECT_GT(seen.inserts, 0);
}

TEST_F(CallsListModelTest, OneDayInterruptedByAnotherGivesTwoSections) {
    auto list = makeList();
    list->show({record("a", "2026-03-14T09:00:00Z"), record("b", "2026-03-13T09:00:00Z"),
                record("c", "2026-03-14T08:00:00Z"), record("d", "garbage")},
               {}, {});
    EXPECT_EQ(texts(*list, CallsListModel::CallIDRole), (QStringList{"", "a", "", "b", "", "c", "", "d"}));
    EXPECT_EQ(texts(*list), (QStringList{"Today", "Weekly sync", "Yesterday", "Weekly sync", "Today",
                                         "Weekly sync", "January 1", "Weekly sync"}));
}

TEST_F(CallsListModelTest, StatusChangesAndLiveClocksTouchOnlyTheirRows) {
    write("a", "done", "2026-03-14T09:00:00Z", "A");
    write("b", "transcribing", "2026-03-14T08:00:00Z", "B");
    write("c", "done", "2026-03-14T07:00:00Z", "C");
    reload();
    auto list = makeList();
    const int idleTimers = clock.pendingTimers();
    ModelSignals seen(*list);
    write("b", "done", "2026-03-14T08:00:00Z", "B");
    reload();
    EXPECT_EQ(seen.changes, 1);
    EXPECT_EQ(seen.changed, (QList<std::pair<int, int>>{{2, 2}}));
    EXPECT_EQ(seen.inserts + seen.removes + seen.resets, 0);

    live.insert("c");
    list->refresh();
    EXPECT_EQ(list->liveRowCount(), 1);
    int ticked = 0;
    QObject::connect(list.get(), &CallsListModel::liveRowsTicked, [&](int rows) { ticked += rows; });
    seen.changed.clear();
    clock.advance(1.0);
    EXPECT_EQ(ticked, 1);
    EXPECT_EQ(seen.changed.last(), std::make_pair(3, 3));
    EXPECT_TRUE(list->data(list->index(3), CallsListModel::ClockLineRole).toString().endsWith("11:00:01"));
    live.clear();
    list->refresh();
    EXPECT_EQ(clock.pendingTimers(), idleTimers) << "no clock runs without a live row";
}

TEST_F(CallsListModelTest, AtMidnightTodayBecomesYesterdayWithoutAReset) {
    write("a", "done", "2026-03-14T09:00:00Z", "A");
    write("b", "done", "2026-03-13T09:00:00Z", "B");
    write("c", "done", "2026-03-07T10:00:00Z", "C");
    reload();
    clock.setNow(*Timestamps::date("2026-03-14T23:59:30Z"));
    auto list = makeList();
    EXPECT_EQ(texts(*list), (QStringList{"Today", "A", "Yesterday", "B", "Saturday", "C"}));
    const QPersistentModelIndex kept(list->index(3));
    ModelSignals seen(*list);
    clock.advance(29);
    EXPECT_EQ(seen.changes + seen.inserts + seen.removes, 0) << "nothing before midnight";
    clock.advance(1);
    EXPECT_EQ(texts(*list), (QStringList{"Yesterday", "A", "Friday", "B", "March 2026", "C"}));
    EXPECT_EQ(seen.resets + seen.layouts, 0);
    ASSERT_TRUE(kept.isValid()) << "the call rows stay, with a selection on them";
    EXPECT_EQ(kept.data(CallsListModel::CallIDRole).toString(), "b");
    // And again the next night, however long nobody touched the list.
    clock.advance(24 * 3600);
    EXPECT_EQ(texts(*list).first(), "Saturday");
}

TEST_F(CallsListModelTest, TenThousandCallsAreChangedByDiffsNeverReset) {
    constexpr int count = 10'000;
    QList<CallRecord> calls;
    for (int i = 0; i < count; ++i) {
        CallRecord call = record(QStringLiteral("call-%1").arg(i, 5, 10, QLatin1Char('0')), startOf(i));
        call.meta.title =
            i % 1000 == 7 ? QStringLiteral("Quokka review %1").arg(i) : QStringLiteral("Call %1").arg(i);
        calls.append(call);
    }
    auto list = makeList();
    list->show(calls, {}, {});
    ASSERT_EQ(list->callCount(), count);
    const QStringList allIDs = list->callIDs();
    ModelSignals seen(*list);

    // A status change is one change of one row.
    calls[42].meta.status = CallStatus::failed;
    list->show(calls, {}, {});
    EXPECT_EQ(seen.changed,
              (QList<std::pair<int, int>>{{list->rowOf("call-00042"), list->rowOf("call-00042")}}));

    // A search pass keeps ten calls and their headers, then every call comes back.
    QList<CallRecord> matching;
    QHash<QString, CallSearchMatch> matches;
    for (const CallRecord& call : calls) {
        if (call.meta.title->startsWith("Quokka")) {
            matching.append(call);
            matches.insert(call.id(), CallSearchMatch{QStringLiteral("a quokka"), "quokka", false});
        }
    }
    list->show(matching, matches, "quokka");
    EXPECT_EQ(list->callCount(), 10);
    EXPECT_EQ(list->data(list->index(0), CallsListModel::HeaderCountRole).toString(), "10 calls");
    list->show(calls, {}, {});
    EXPECT_EQ(list->callIDs(), allIDs);

    // A new call arrives on top; one goes to the Trash.
    calls.prepend(record("new", startOf(-1)));
    calls.removeAt(500);
    list->show(calls, {}, {});
    EXPECT_EQ(list->callCount(), count);
    EXPECT_EQ(list->callID(1), "new");

    EXPECT_EQ(seen.resets + seen.layouts + seen.moves, 0);
    EXPECT_LT(seen.removes + seen.inserts, 100) << "rows go and come in runs";
}

} // namespace
