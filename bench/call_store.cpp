// The call store's scan and search over a home of 10,000 calls (about 100 MB, generated in a
// temporary folder and removed afterwards), each against a baseline measured in the same run:
// reading and parsing every meta.json once for the scans, and a plain case-insensitive substring
// pass over the same transcript texts for the search.
#include "GeneratedCalls.h"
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
