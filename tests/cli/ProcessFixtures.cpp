#include "ProcessFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace corvane::test {

QString doublesPath() {
    return QStringLiteral(CORVANE_FIXTURES_DIR "/bin");
}

void writeTrack(const QString& path, double seconds, double frequency) {
    QDir().mkpath(QFileInfo(path).path());
    SF_INFO info{};
    info.samplerate = 16000;
    info.channels = 1;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    std::vector<short> samples(size_t(seconds * 16000));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = short(6000 * std::sin(2 * std::numbers::pi * frequency * double(i) / 16000));
    sf_writef_short(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
}

QString makeRecordedCall(const RecordedCall& call) {
    const QString lag =
        QStringLiteral("2026-03-04T09:15:%1Z").arg(2.5 + call.systemLag, 6, 'f', 3, QLatin1Char('0'));
    const QJsonObject meta{
        {"id", call.id},
        {"source", QJsonObject{{"name", "Slack"}, {"bundleId", "com.tinyspeck.slackmacgap"}}},
        {"startedAt", "2026-03-04T09:15:02.000Z"},
        {"endedAt", "2026-03-04T09:15:09.000Z"},
        {"durationSeconds", std::max(call.micSeconds, call.systemSeconds)},
        {"tracks",
         QJsonObject{{"mic", QJsonObject{{"file", "mic.caf"}, {"startedAt", "2026-03-04T09:15:02.500Z"}}},
                     {"system", QJsonObject{{"file", "system.caf"}, {"startedAt", lag}}}}},
        {"status", "recorded"},
        {"endedBy", "call"}};
    writeFile(callPath(call.id, "meta.json"), QJsonDocument(meta).toJson());
    writeTrack(callPath(call.id, "mic.caf"), call.micSeconds, 440);
    writeTrack(callPath(call.id, "system.caf"), call.systemSeconds, 660);
    return call.id;
}

void installModel() {
    writeFile(home() + "/models/ggml-large-v3-turbo-q5_0.bin", QByteArray("lmgg") + QByteArray(60, 'x'));
}

void writeConfig(const QJsonObject& config) {
    writeFile(home() + "/config.json", QJsonDocument(config).toJson());
}

QString whisperJournal() {
    return home() + "/whisper-journal.jsonl";
}

QString claudeJournal() {
    return home() + "/claude-journal.jsonl";
}

QProcessEnvironment processEnvironment(bool withDoubles) {
    QProcessEnvironment env =
        toolEnvironment(withDoubles ? doublesPath() + ":/usr/bin:/bin" : QStringLiteral("/usr/bin:/bin"));
    env.insert("WHISPER_FAKE_JOURNAL", whisperJournal());
    env.insert("CLAUDE_FAKE_JOURNAL", claudeJournal());
    for (const char* key : {"ANTHROPIC_API_KEY", "OPENAI_API_KEY", "GEMINI_API_KEY", "OPENROUTER_API_KEY",
                            "SUMMARY_API_KEY", "ANTHROPIC_BASE_URL"})
        env.remove(key);
    return env;
}

QList<QJsonObject> journal(const QString& path) {
    QList<QJsonObject> result;
    for (const QByteArray& line : readFile(path).split('\n'))
        if (!line.isEmpty())
            result << QJsonDocument::fromJson(line).object();
    return result;
}

QJsonObject metaObject(const QString& id) {
    return QJsonDocument::fromJson(readFile(callPath(id, "meta.json"))).object();
}

} // namespace corvane::test
