#pragma once

// A home of generated calls for the benchmarks: meta.json, summary.json and a transcript of about
// 1,500 words per call, one call in a hundred saying the rare word near its end.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <random>

namespace corvane::bench {

constexpr int callCount = 10'000;
constexpr int wordsPerTranscript = 1'500;
constexpr int wordsPerSegment = 60;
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

// Writes callCount calls under the folder; each transcript's lines go to texts, each call folder to
// folders. The bytes written, or -1 when a file could not be written.
inline qint64 generateCalls(const QString& calls, QList<QStringList>& texts, QStringList& folders) {
    std::mt19937 random(20260304);
    qint64 bytes = 0;
    for (int i = 0; i < callCount; ++i) {
        const QString folder = calls + QStringLiteral("/2026-%1").arg(i, 5, 10, QLatin1Char('0'));
        QDir().mkdir(folder);
        folders.append(folder);
        const QByteArray files[] = {meta(i), summary(i),
                                    transcriptText(random, i % 100 == 37, texts).toUtf8()};
        const char* names[] = {"/meta.json", "/summary.json", "/transcript.json"};
        for (int f = 0; f < 3; ++f) {
            if (!write(folder + names[f], files[f]))
                return -1;
            bytes += files[f].size();
        }
    }
    return bytes;
}

} // namespace corvane::bench
