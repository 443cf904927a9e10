// The call store's scan, transcript index and search over a home of 10,000 calls (about 160 MB,
// generated in a temporary folder and removed afterwards), each against a baseline measured in the
// same run: reading and parsing every meta.json once for the scans and the index, and a plain
// case-insensitive substring pass over the same transcript texts for the search. The index rows
// take three rounds, each paired with a baseline of its own, and print the ratios' min / median /
// max. The transcripts are taken as written long before the index reads them, as in a real home.
#include "GeneratedCalls.h"
#include "Store/CallScanCache.h"
#include "Store/CallTranscript.h"
#include "Store/TextFolding.h"
#include "Support/Foundation/ManualClock.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

using namespace corvane;

namespace {
using namespace corvane::bench;
constexpr int rounds = 5;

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

// Three ratios, sorted: min, median, max.
struct Spread {
    std::vector<double> ratios;
    std::vector<double> milliseconds;
    void add(double ms, double baseline) {
        ratios.push_back(ms / baseline);
        milliseconds.push_back(ms);
        std::sort(ratios.begin(), ratios.end());
        std::sort(milliseconds.begin(), milliseconds.end());
    }
    double median() const { return ratios[ratios.size() / 2]; }
    void print(const char* what, const char* target) const {
        std::printf("%-34s %9.1f ms   %.3f / %.3f / %.3f × baseline   target %s\n", what,
                    milliseconds[milliseconds.size() / 2], ratios.front(), median(), ratios.back(), target);
    }
};

double metaBaseline(const QStringList& folders) {
    long parsed = 0;
    const double ms = onceMilliseconds([&] {
        for (const QString& folder : folders) {
            QFile file(folder + "/meta.json");
            if (file.open(QIODevice::ReadOnly))
                parsed += QJsonDocument::fromJson(file.readAll()).isObject();
        }
    });
    benchmark::DoNotOptimize(parsed);
    return ms;
}

// The heap in use now, in megabytes.
double heapMegabytes() {
    return double(mallinfo2().uordblks) / 1e6;
}
} // namespace

int main() {
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    const QString calls = home.path() + "/calls";
    QDir().mkpath(calls);

    QList<QStringList> texts;
    QStringList folders;
    const qint64 bytes = generateCalls(calls, texts, folders);
    if (bytes < 0)
        return 1;
    std::printf("%d calls, %.1f MB of call files, best of %d rounds where repeated\n\n", callCount,
                double(bytes) / 1e6, rounds);

    // Baseline for the scans: every meta.json read and parsed once.
    double fullRead = 1e300;
    for (int round = 0; round < rounds; ++round)
        fullRead = std::min(fullRead, metaBaseline(folders));
    std::printf("%-34s %9.2f ms\n", "baseline: read + parse meta.json", fullRead);

    const ManualClock later(addingSeconds(corvane::Clock::system().now(), 3600));
    const QString indexPath = home.path() + "/cache/transcript-index";
    const auto cacheOver = [&](const QString& folder, const QString& index) {
        return std::make_unique<CallScanCache>(folder, LockFile::lookup(), CallScanCache::HeldTokens{},
                                               &later, index);
    };
    auto cachePointer = cacheOver(calls, indexPath);
    CallScanCache& cache = *cachePointer;
    QList<CallRecord> records;
    const double coldScan = onceMilliseconds([&] { records = cache.scan(); });
    line("cold scan", coldScan, "baseline", fullRead);

    // What the indexes keep on the heap: titles and notes stay in memory (as before), the
    // transcripts' index keeps only its directory there.
    double titlesAndNotes = heapMegabytes();
    {
        // With the record each was built from, as the cache keeps it.
        QHash<QString, SearchIndex> alone;
        QHash<QString, CallRecord> builtFrom;
        QHash<QString, std::uint64_t> revisions;
        for (const CallRecord& record : records) {
            alone.insert(record.folderName, SearchIndex(record, SearchableTranscript::empty()));
            builtFrom.insert(record.folderName, record);
            revisions.insert(record.folderName, 0);
        }
        titlesAndNotes = heapMegabytes() - titlesAndNotes;
    }
    const double heapBefore = heapMegabytes();
    cache.updateIndexes(records);
    const double heapOfIndexes = heapMegabytes() - heapBefore;
    std::printf("%-34s %9.1f MB   of which titles and notes %.1f MB, transcripts %.1f MB\n",
                "heap kept by the indexes", heapOfIndexes, titlesAndNotes, heapOfIndexes - titlesAndNotes);

    // The transcripts' index, built from nothing: three rounds, each into a new file.
    bool indexMet = true;
    Spread coldBuild;
    for (int round = 0; round < 3; ++round) {
        const QString path = home.path() + QStringLiteral("/cache/round-%1").arg(round);
        auto fresh = cacheOver(calls, path);
        const auto listed = fresh->scan();
        const double baseline = metaBaseline(folders);
        coldBuild.add(onceMilliseconds([&] { fresh->updateIndexes(listed); }), baseline);
        indexMet = indexMet && fresh->counters().transcriptDecodes == callCount;
        fresh.reset();
        QFile::remove(path);
    }
    coldBuild.print("cold transcript-index build", "≤ 20");
    indexMet = indexMet && coldBuild.median() <= 20;

    // Its size against the folded text it holds.
    qint64 foldedBytes = 0;
    for (const QStringList& lines : texts)
        for (const QString& text : lines)
            foldedBytes += TextFolding::folded(text).toUtf8().size();
    const double sizeRatio = double(QFileInfo(indexPath).size()) / double(foldedBytes);
    std::printf("%-34s %9.1f MB   %.3f × the folded text (%.1f MB)   target ≤ 1.2\n", "index file size",
                double(QFileInfo(indexPath).size()) / 1e6, sizeRatio, double(foldedBytes) / 1e6);
    indexMet = indexMet && sizeRatio <= 1.2;

    // A first start over a copy of the home: with its times (cp -a), and without them (cp -r).
    for (const char* option : {"-a", "-r"}) {
        Spread start;
        int indexed = 0;
        int confirmed = 0;
        for (int round = 0; round < 3; ++round) {
            const QString copy = home.path() + QStringLiteral("/copy");
            QDir(copy).removeRecursively();
            QDir().mkpath(copy);
            if (QProcess::execute("cp", {option, calls, home.path() + "/cache", copy}) != 0)
                return 1;
            auto copied = cacheOver(copy + "/calls", copy + "/cache/transcript-index");
            const double baseline = metaBaseline(folders);
            start.add(onceMilliseconds([&] { copied->updateIndexes(copied->scan()); }), baseline);
            indexed = std::max(indexed, copied->counters().transcriptDecodes);
            confirmed = std::max(confirmed, copied->counters().transcriptConfirmations);
        }
        QDir(home.path() + "/copy").removeRecursively();
        const QString what = QStringLiteral("first start, home copied by cp %1").arg(QLatin1String(option));
        start.print(what.toUtf8().constData(), "0 indexed");
        std::printf("%-34s %9d indexed, %d confirmed by their hash\n", "", indexed, confirmed);
        indexMet = indexMet && indexed == 0;
    }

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

    const bool met = unchangedScan < fullRead / 4 && search < substring && indexMet;
    std::printf("\n%s\n", met ? "targets met" : "targets NOT met");
    return met ? 0 : 2;
}
