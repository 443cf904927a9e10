// The call store's scan and search over a home of 10,000 calls (about 100 MB, generated in a
// temporary folder and removed afterwards), each against a baseline measured in the same run:
// reading and parsing every meta.json once for the scans, and a plain case-insensitive substring
// pass over the same transcript texts for the search.
#include "Store/CallScanCache.h"
#include "Store/CallTranscript.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

using namespace corvane;

namespace {
constexpr int callCount = 10'000;
constexpr int wordsPerTranscript = 1'500;
constexpr int wordsPerSegment = 60;
constexpr int rounds = 5;
// The searched word: in one transcript out of a hundred, near its end, so most calls are read whole.
const QString rareWord = QStringLiteral("quokka");

const QStringList vocabulary = [] {
    QStringList words;
    const char* stems[] = {"plan",   "budget",  "team",     "review", "launch",  "design",  "Customer",
                           "report", "follow",  "Data",     "hiring", "quarter", "roadmap", "update",
                           "Sprint", "release", "meeting",  "notes",  "issue",   "résumé",  "café",
                           "number", "Target",  "question", "answer"};
    const char* endings[] = {"", "s", "ed", "ing", "er", "ly", "ful", "ness"};
    for (const char* stem : stems)
        for (const char* ending : endings)
            words.append(QString::fromUtf8(stem) + QLatin1String(ending));
    return words;
}();

QString transcriptText(std::mt19937& random, bool withRareWord, QList<QStringList>& texts) {
    std::uniform_int_distribution<qsizetype> pick(0, vocabulary.size() - 1);
    QJsonArray segments;
    QStringList lines;
    for (int start = 0; start < wordsPerTranscript; start += wordsPerSegment) {
        QStringList words;
        for (int i = 0; i < wordsPerSegment; ++i)
            words.append(vocabulary[pick(random)]);
        if (withRareWord && start + wordsPerSegment >= wordsPerTranscript)
            words[wordsPerSegment / 2] = rareWord;
        const QString line = words.join(' ') + '.';
        lines.append(line);
        segments.append(QJsonObject{{"start", start * 0.4},
                                    {"end", start * 0.4 + 11.5},
                                    {"speaker", start % 60 ? "Dana" : "Me"},
                                    {"track", start % 60 ? "system" : "mic"},
                                    {"text", line}});
    }
    texts.append(lines);
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"language", "en"}, {"model", "base"}, {"segments", segments}})
            .toJson(QJsonDocument::Compact));
}

bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray meta(int i) {
    const QString id = QStringLiteral("2026-%1").arg(i, 5, 10, QLatin1Char('0'));
    return QJsonDocument(QJsonObject{{"id", id},
                                     {"source", QJsonObject{{"name", "Slack"},
                                                            {"bundleId", "com.tinyspeck.slackmacgap"}}},
                                     {"startedAt", QStringLiteral("2026-03-%1T09:%2:02.345Z")
                                                       .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                                       .arg(i % 60, 2, 10, QLatin1Char('0'))},
                                     {"endedAt", "2026-03-04T10:00:00.000Z"},
                                     {"durationSeconds", 1800.5},
                                     {"tracks", QJsonObject{{"mic", QJsonObject{{"file", "mic.caf"}}}}},
                                     {"status", "done"},
                                     {"endedBy", "call"}})
        .toJson();
}

QByteArray summary(int i) {
    return QJsonDocument(
               QJsonObject{
                   {"title", QStringLiteral("Weekly sync %1").arg(i)},
                   {"overview", "The team went through the roadmap and the budget for the next quarter."},
                   {"participants", QJsonArray{"Dana", "Me", "Bo"}},
                   {"notes", QJsonArray{QJsonObject{{"topic", "Hiring"},
                                                    {"points", QJsonArray{"Two roles", "One intern"}}}}},
                   {"decisions", QJsonArray{"Ship in May"}},
                   {"actionItems", QJsonArray{QJsonObject{{"owner", "Dana"}, {"task", "Draft the plan"}}}},
                   {"openQuestions", QJsonArray{"Budget for travel?"}}})
        .toJson();
}

using Clock = std::chrono::steady_clock;

template <class F> double bestMilliseconds(F work) {
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

template <class F> double onceMilliseconds(F work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void line(const char* what, double ms, const char* against, double baseline, const char* target = nullptr) {
    std::printf("%-34s %9.2f ms   %6.3f × %s%s%s\n", what, ms, ms / baseline, against,
                target ? "   target " : "", target ? target : "");
}
} // namespace

int main() {
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    const QString calls = home.path() + "/calls";
    QDir().mkpath(calls);

    std::mt19937 random(20260304);
    QList<QStringList> texts;
    qint64 bytes = 0;
    QStringList folders;
    for (int i = 0; i < callCount; ++i) {
        const QString folder = calls + QStringLiteral("/2026-%1").arg(i, 5, 10, QLatin1Char('0'));
        QDir().mkdir(folder);
        folders.append(folder);
        const QByteArray files[] = {meta(i), summary(i),
                                    transcriptText(random, i % 100 == 37, texts).toUtf8()};
        const char* names[] = {"/meta.json", "/summary.json", "/transcript.json"};
        for (int f = 0; f < 3; ++f) {
            if (!write(folder + names[f], files[f]))
                return 1;
            bytes += files[f].size();
        }
    }
    std::printf("%d calls, %.1f MB of call files, best of %d rounds where repeated\n\n", callCount,
                double(bytes) / 1e6, rounds);

    // Baseline for the scans: every meta.json read and parsed once.
    long parsed = 0;
    const double fullRead = bestMilliseconds([&] {
        for (const QString& folder : folders) {
            QFile file(folder + "/meta.json");
            if (file.open(QIODevice::ReadOnly))
                parsed += QJsonDocument::fromJson(file.readAll()).isObject();
        }
    });
    benchmark::DoNotOptimize(parsed);
    std::printf("%-34s %9.2f ms\n", "baseline: read + parse meta.json", fullRead);

    CallScanCache cache(calls);
    QList<CallRecord> records;
    const double coldScan = onceMilliseconds([&] { records = cache.scan(); });
    line("cold scan", coldScan, "baseline", fullRead);
    const double coldIndex = onceMilliseconds([&] { cache.updateIndexes(records); });
    line("cold index build (transcripts)", coldIndex, "baseline", fullRead);

    const double unchangedScan = bestMilliseconds([&] { records = cache.scan(); });
    line("unchanged rescan", unchangedScan, "baseline", fullRead, "< 0.25");
    const double unchangedReload = bestMilliseconds([&] {
        records = cache.scan();
        cache.updateIndexes(records);
    });
    line("unchanged rescan + index check", unchangedReload, "baseline", fullRead);

    int changed = 0;
    const double oneChange = bestMilliseconds([&] {
        const QString path = folders[4242] + "/meta.json";
        QByteArray changedBytes = meta(4242);
        changedBytes.replace("\"call\"", changed++ % 2 ? "\"stop\"" : "\"limit\"");
        QFile::remove(path);
        write(path, changedBytes);
        records = cache.scan();
        cache.updateIndexes(records);
    });
    line("rescan after one change", oneChange, "baseline", fullRead);
    std::printf("\n");

    // Baseline for the search: the same transcript texts, a case-insensitive substring test per
    // line, stopping at a call's first hit as the index does.
    long baselineHits = 0;
    const double substring = bestMilliseconds([&] {
        baselineHits = 0;
        for (const QStringList& lines : texts) {
            baselineHits += std::any_of(lines.begin(), lines.end(), [](const QString& line) {
                return line.contains(rareWord, Qt::CaseInsensitive);
            });
        }
    });
    std::printf("%-34s %9.2f ms   (%ld calls)\n", "baseline: substring pass", substring, baselineHits);
    qsizetype hits = 0;
    const double search =
        bestMilliseconds([&] { hits = cache.match(rareWord, SearchScope::transcripts).size(); });
    std::printf("%-34s %9.2f ms   %6.3f × baseline   target < 1   (%lld calls)\n", "transcript search",
                search, search / substring, static_cast<long long>(hits));
    const double searchAll = bestMilliseconds([&] { hits = cache.match(rareWord, SearchScope::all).size(); });
    line("search in every field", searchAll, "substring baseline", substring);

    const bool met = unchangedScan < fullRead / 4 && search < substring;
    std::printf("\n%s\n", met ? "targets met" : "targets NOT met");
    return met ? 0 : 2;
}
