#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// Call folders written the way the recorder and the command line tool write them.
namespace corvane::test {

QString callsDirectory();
QString callFolder(const QString& name);

QByteArray metaJson(const QString& id, const QString& status,
                    const QString& startedAt = QStringLiteral("2026-03-04T09:15:02.345Z"),
                    QJsonObject extra = {});
QByteArray summaryJson(const QString& title, const QJsonObject& overrides = {});

struct Line {
    QString speaker;
    QString text;
    QString track = QStringLiteral("system");
};
QByteArray transcriptJson(const QList<Line>& lines);

// Writes through a new file renamed into place, so the change shows even within one clock tick.
void replaceFile(const QString& path, const QByteArray& bytes);

// <calls>/<name> with meta.json (id = name unless given) and optional summary and transcript.
void makeCall(const QString& name, const QString& status,
              const QString& startedAt = QStringLiteral("2026-03-04T09:15:02.345Z"));

} // namespace corvane::test
