#include "tools/DevCommands.h"

#include "Store/CallScanCache.h"
#include "Store/SearchScope.h"

#include <QTextStream>

namespace corvane::devtool {

namespace {

struct Options {
    QString home;
    QStringList rest;
    QStringList flags;
    std::optional<QString> scope;
};

std::optional<Options> parse(const QStringList& args) {
    Options options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if ((arg == "--home" || arg == "--scope") && i + 1 < args.size()) {
            (arg == "--home" ? options.home : options.scope.emplace()) = args[++i];
        } else if (arg.startsWith("--")) {
            options.flags.append(arg);
        } else {
            options.rest.append(arg);
        }
    }
    if (options.home.isEmpty())
        return std::nullopt;
    return options;
}

void reportRefusals(CallScanCache& cache) {
    for (const auto& refusal : cache.takeRefusals())
        QTextStream(stderr) << "ERROR left out " << refusal.folderName << ": " << refusal.reason << "\n";
}

void printRecords(const QList<CallRecord>& records) {
    QTextStream out(stdout);
    for (const CallRecord& record : records) {
        out << record.id() << '\t' << rawValue(record.meta.status) << '\t' << record.displayTitle() << '\t'
            << (record.summary ? "summary" : "no summary") << '\t'
            << (record.canMoveToTrash ? "trashable" : "not trashable") << "\n";
    }
}

Registration scanCommand("scan", "--home H [--twice] [--stats]  list the calls of a home, newest first",
                         [](const QStringList& args) {
                             const auto options = parse(args);
                             if (!options || !options->rest.isEmpty()) {
                                 QTextStream(stderr)
                                     << "usage: corvane-devtool scan --home H [--twice] [--stats]\n";
                                 return 64;
                             }
                             CallScanCache cache(options->home + "/calls");
                             const int scans = options->flags.contains("--twice") ? 2 : 1;
                             for (int scan = 1; scan <= scans; ++scan) {
                                 const auto before = cache.counters();
                                 const auto records = cache.scan();
                                 reportRefusals(cache);
                                 printRecords(records);
                                 if (options->flags.contains("--stats")) {
                                     const auto after = cache.counters();
                                     QTextStream(stdout)
                                         << "scan " << scan << ": " << records.size() << " calls, "
                                         << after.metaDecodes - before.metaDecodes << " meta decodes, "
                                         << after.summaryDecodes - before.summaryDecodes
                                         << " summary decodes\n";
                                 }
                             }
                             return 0;
                         });

Registration searchCommand(
    "search", "--home H QUERY [--scope All|Titles|Notes|Transcripts]  search the calls of a home",
    [](const QStringList& args) {
        const auto options = parse(args);
        const auto scope =
            options && options->scope ? fromRaw<SearchScope>(*options->scope) : SearchScope::all;
        if (!options || options->rest.size() != 1 || !scope) {
            QTextStream(stderr)
                << "usage: corvane-devtool search --home H QUERY [--scope All|Titles|Notes|Transcripts]\n";
            return 64;
        }
        // A temporary index: the tool leaves the home as it found it.
        CallScanCache cache(options->home + "/calls");
        const auto records = cache.scan();
        reportRefusals(cache);
        cache.updateIndexes(records);
        const QString query = options->rest[0].trimmed();
        const auto matches = cache.match(query, *scope);
        QTextStream out(stdout);
        for (const CallRecord& record : records) {
            const auto match = matches.constFind(record.id());
            if (match == matches.constEnd())
                continue;
            out << record.id() << '\t' << match->matchedText << '\t'
                << (match->transcriptOnly ? "transcript only" : "-") << '\t' << match->snippet.value_or("-")
                << "\n";
        }
        return 0;
    });

} // namespace

} // namespace corvane::devtool
