// A done call's reading tabs in the real corvane-app on a private desktop with its own sound
// server, read over AT-SPI as a screen reader reads them: the transcript as one text with its
// turns and its "Play from Selection" action, the summary's sections and headings.
#include "AppSession.h"
#include "PulseServer.h"
#include "TestSupport.h"
#include "ToneWave.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

const QString callID = "2026-03-14-budget";

// No title of its own, so the detail is headed by the summary's.
void writeCall(const QString& home) {
    const QString folder = home + "/calls/" + callID;
    ASSERT_TRUE(writeFile(folder + "/meta.json",
                          R"({"id":"2026-03-14-budget","source":{"name":"Zoom"},)"
                          R"("startedAt":"2026-03-14T09:00:00Z","durationSeconds":30,"status":"done",)"
                          R"("tracks":{},"audioFile":"audio.wav"})"));
    ASSERT_TRUE(writeFile(folder + "/audio.wav", toneWave()));
    ASSERT_TRUE(writeFile(
        folder + "/transcript.json",
        R"({"backend":"local","segments":[)"
        R"({"start":0,"end":4,"speaker":"Dana","track":"system","text":"Morning! Shall we look at the budget?"},)"
        R"({"start":4.5,"end":9,"speaker":"Me","track":"mic","text":"Sure, the travel line first."},)"
        R"({"start":9.5,"end":14,"speaker":"Dana","track":"system","text":"Travel is cut by a third."}]})"));
    ASSERT_TRUE(writeFile(folder + "/summary.json",
                          R"({"title":"Quarterly budget","overview":"We went over the budget.",)"
                          R"("participants":["Dana","Me"],)"
                          R"("notes":[{"topic":"Travel","points":["Cut by a third."]}],)"
                          R"("decisions":["Keep the launch in May."],)"
                          R"("actionItems":[{"owner":"Dana","task":"Send the numbers","due":"Friday"}],)"
                          R"("openQuestions":["Who books the venue?"]})"));
    ASSERT_TRUE(writeFile(folder + "/summary.md", "# Quarterly budget\n\nWe went over the budget.\n"));
}

void collect(const QJsonObject& node, const std::function<void(const QJsonObject&)>& visit) {
    if (!node.value("showing").toBool(true))
        return;
    visit(node);
    for (const auto& child : node.value("children").toArray())
        collect(child.toObject(), visit);
}

// What the Calls window shows: each showing element's name, and the text of the showing
// text element with the name.
struct Reading {
    QStringList names;
    QStringList headings;
    std::optional<QString> text;
};

Reading read(const AppSession& desktop, qint64 pid, const QString& textName = {}) {
    Reading reading;
    for (const auto& window : desktop.windows(pid, 40)) {
        if (window.toObject().value("name").toString() != "Calls")
            continue;
        collect(window.toObject(), [&](const QJsonObject& node) {
            const QString name = node.value("name").toString();
            if (!name.isEmpty())
                reading.names << name;
            if (node.value("role").toString() == "heading")
                reading.headings << name;
            if (node.value("role").toString() == "text" && name == textName && node.contains("text"))
                reading.text = node.value("text").toString();
        });
    }
    return reading;
}

// atspi_act.py on the element of the Calls window: its output, or absent when it failed.
std::optional<QString> act(const AppSession& desktop, qint64 pid, const QString& role, const QString& name,
                           const QString& what) {
    QProcess process;
    process.setProcessEnvironment(desktop.environment());
    process.start("/usr/bin/python3", {CORVANE_SOURCE_DIR "/tests/EndToEnd/atspi_act.py",
                                       QString::number(pid), "Calls", role, name, what});
    if (!process.waitForFinished(10'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

TEST(TranscriptAndSummaryEndToEnd,
     TheTranscriptReadsAsOneTextThatPlaysFromTheSelectionAndTheSummaryBySection) {
    auto server = PulseServer::start(SoundServerKind::pulseAudio);
    if (!server)
        GTEST_SKIP() << server.error().toStdString();
    QString whyNot;
    auto desktop = AppSession::start({}, &whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    writeCall(desktop->home());
    QProcess& app = desktop->launch({"-setupCompletedVersion", "1"}, {{"PULSE_SERVER", (*server)->address()},
                                                                      {"CORVANE_TEST_OPEN", "calls"},
                                                                      {"CORVANE_TEST_CALL", callID},
                                                                      {"CORVANE_TEST_TAB", "transcript"}});
    const qint64 pid = app.processId();
    ASSERT_TRUE(desktop->waitForWindow(pid, "Calls")) << desktop->logLines().join("\n").toStdString();

    // The Transcript tab: one read-only text named "Transcript", each turn's speaker before its words.
    Reading reading;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            reading = read(*desktop, pid, "Transcript");
            return reading.text && reading.text->contains("Travel is cut by a third.");
        },
        20'000))
        << reading.names.join(" | ").toStdString();
    const QString text = *reading.text;
    const qsizetype dana = text.indexOf("Dana"),
                    morning = text.indexOf("Morning! Shall we look at the budget?"), me = text.indexOf("Me"),
                    sure = text.indexOf("Sure, the travel line first."),
                    travel = text.indexOf("Travel is cut by a third.");
    EXPECT_TRUE(dana >= 0 && dana < morning && morning < me && me < sure && sure < travel)
        << text.toStdString();
    EXPECT_EQ(text.count("Dana"), 2) << "a speaker who speaks again is named again" << text.toStdString();
    EXPECT_TRUE(reading.names.contains("Quarterly budget")) << "the summary's title heads the detail";

    // With the audio open, the text offers "Play from Selection", and it plays.
    std::optional<QString> actions;
    EXPECT_TRUE(processEventsUntil(
        [&] {
            actions = act(*desktop, pid, "text", "Transcript", "actions");
            return actions && actions->split('\n').contains("Play from Selection");
        },
        20'000))
        << actions.value_or("(no element)").toStdString();
    ASSERT_TRUE(act(*desktop, pid, "text", "Transcript", "action:Play from Selection"));
    EXPECT_TRUE(processEventsUntil([&] { return read(*desktop, pid).names.contains("Pause"); }, 15'000))
        << read(*desktop, pid).names.join(" | ").toStdString();

    // The Summary tab: the overview, the people (the list in the launch's locale), each section under
    // its heading, in their fixed order.
    // The View switch's segments are checkable buttons, which AT-SPI reads as check boxes.
    const auto segmentActions = act(*desktop, pid, "check box", "Summary", "actions");
    ASSERT_TRUE(segmentActions);
    ASSERT_TRUE(act(*desktop, pid, "check box", "Summary", "action:Toggle")) << segmentActions->toStdString();
    ASSERT_TRUE(
        processEventsUntil([&] { return read(*desktop, pid).headings.contains("Decisions"); }, 15'000))
        << read(*desktop, pid).names.join(" | ").toStdString();
    reading = read(*desktop, pid);
    for (const char* name :
         {"Quarterly budget", "We went over the budget.", "Decisions", "Keep the launch in May.",
          "Action Items", "Notes", "Travel", "Cut by a third.", "Open Questions", "Who books the venue?",
          "Written by AI from the transcript. Check important details.", "Process Again"})
        EXPECT_TRUE(reading.names.contains(name)) << name << "\n" << reading.names.join(" | ").toStdString();
    EXPECT_EQ(reading.names.filter(QRegularExpression("^With (Me|Dana)(, | and )(Me|Dana)$")).size(), 1)
        << reading.names.join(" | ").toStdString();
    const QStringList sections{"Decisions", "Action Items", "Notes", "Open Questions"};
    qsizetype last = -1;
    for (const QString& heading : sections) {
        const qsizetype at = reading.names.indexOf(heading);
        EXPECT_GT(at, last) << heading.toStdString() << " in its place";
        last = at;
    }
    EXPECT_TRUE(reading.headings.contains("Decisions")) << reading.headings.join(" | ").toStdString();
    EXPECT_FALSE(read(*desktop, pid, "Transcript").text) << "the hidden transcript is not read";

    EXPECT_TRUE(desktop->logLines().filter("ERROR").isEmpty())
        << desktop->logLines().join("\n").toStdString();
}

// Opened on its Summary tab, the call's transcript is read and made only once its tab shows; a long
// one's text then reads whole, to its last turn.
TEST(TranscriptAndSummaryEndToEnd, ACallOpenedOnItsSummaryReadsItsWholeTranscriptOnceItsTabShows) {
    auto server = PulseServer::start(SoundServerKind::pulseAudio);
    if (!server)
        GTEST_SKIP() << server.error().toStdString();
    QString whyNot;
    auto desktop = AppSession::start({}, &whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();
    writeCall(desktop->home());
    // Long enough that its first screens come before the rest.
    QJsonArray segments;
    for (int i = 0; i < 400; ++i)
        segments.append(QJsonObject{{"start", i * 5},
                                    {"end", i * 5 + 4},
                                    {"speaker", i % 2 ? "Me" : "Dana"},
                                    {"track", i % 2 ? "mic" : "system"},
                                    {"text", QString("Turn %1 goes over the budget line by line.").arg(i)}});
    ASSERT_TRUE(writeFile(desktop->home() + "/calls/" + callID + "/transcript.json",
                          QJsonDocument(QJsonObject{{"backend", "local"}, {"segments", segments}}).toJson()));
    // A new home opens a call on its Summary tab; no tab hook that could switch back under the test.
    QProcess& app = desktop->launch({"-setupCompletedVersion", "1"}, {{"PULSE_SERVER", (*server)->address()},
                                                                      {"CORVANE_TEST_OPEN", "calls"},
                                                                      {"CORVANE_TEST_CALL", callID}});
    const qint64 pid = app.processId();
    ASSERT_TRUE(desktop->waitForWindow(pid, "Calls")) << desktop->logLines().join("\n").toStdString();
    ASSERT_TRUE(
        processEventsUntil([&] { return read(*desktop, pid).headings.contains("Decisions"); }, 20'000))
        << read(*desktop, pid).names.join(" | ").toStdString();
    EXPECT_FALSE(read(*desktop, pid, "Transcript").text) << "the hidden transcript is not read";

    const auto segmentActions = act(*desktop, pid, "check box", "Transcript", "actions");
    ASSERT_TRUE(segmentActions);
    ASSERT_TRUE(act(*desktop, pid, "check box", "Transcript", "action:Toggle"))
        << segmentActions->toStdString();
    Reading reading;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            reading = read(*desktop, pid, "Transcript");
            return reading.text && reading.text->contains("Turn 399 goes over");
        },
        20'000))
        << reading.text.value_or("(no text)").toStdString() << "\n"
        << reading.names.join(" | ").toStdString() << "\n"
        << desktop->logLines().join("\n").toStdString();
    EXPECT_TRUE(reading.text->startsWith("Dana\tTurn 0 goes over")) << reading.text->left(200).toStdString();
    EXPECT_EQ(reading.text->count("goes over the budget"), 400);
    EXPECT_TRUE(desktop->logLines().filter("ERROR").isEmpty())
        << desktop->logLines().join("\n").toStdString();
}
