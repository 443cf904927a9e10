#pragma once

// Call folders, models and test doubles for the tool's processing tests.
#include "ToolRunner.h"

#include <QJsonObject>
#include <QList>
#include <QProcessEnvironment>
#include <QString>

namespace corvane::test {

// tests/fixtures/bin: the whisper-cli and claude doubles.
QString doublesPath();

// A 16 kHz mono 16-bit CAF track of a tone.
void writeTrack(const QString& path, double seconds, double frequency = 440);

struct RecordedCall {
    QString id = QStringLiteral("2026-03-04-0915-slack-a1b2c3");
    double micSeconds = 6;
    double systemSeconds = 6;
    // The call side's first buffer came this much later than the microphone's.
    double systemLag = 0;
};
// A call folder as the recorder leaves it: "recorded", two tracks, the recorder's keys.
QString makeRecordedCall(const RecordedCall& call = {});
// The configured default model file under <home>/models, with whisper.cpp's magic.
void installModel();
void writeConfig(const QJsonObject& config);

// PATH with the doubles first (no doubles: the system only), their journals in the home.
QProcessEnvironment processEnvironment(bool withDoubles = true);
QString whisperJournal();
QString claudeJournal();
QList<QJsonObject> journal(const QString& path);

QJsonObject metaObject(const QString& id);

} // namespace corvane::test
