#include "CallFolders.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace corvane::test {

QString callsDirectory() {
    return home() + QStringLiteral("/calls");
}

QString callFolder(const QString& name) {
    return callsDirectory() + QLatin1Char('/') + name;
}

QByteArray metaJson(const QString& id, const QString& status, const QString& startedAt, QJsonObject extra) {
    extra.insert("id", id);
    extra.insert("source", QJsonObject{{"name", "Slack"}, {"bundleId", "com.tinyspeck.slackmacgap"}});
    extra.insert("startedAt", startedAt);
    extra.insert("status", status);
    if (!extra.contains("tracks"))
        extra.insert("tracks", QJsonObject{});
    return QJsonDocument(extra).toJson();
}

QByteArray summaryJson(const QString& title, const QJsonObject& overrides) {
    QJsonObject summary{
        {"title", title},
        {"overview", "We went through the roadmap."},
        {"participants", QJsonArray{"Dana", "Me"}},
        {"notes", QJsonArray{QJsonObject{{"topic", "Hiring"}, {"points", QJsonArray{"Two roles"}}}}},
        {"decisions", QJsonArray{"Ship in May"}},
        {"actionItems",
         QJsonArray{QJsonObject{{"owner", "Dana"}, {"task", "Draft the plan"}, {"due", "Friday"}}}},
        {"openQuestions", QJsonArray{}},
    };
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        summary.insert(it.key(), it.value());
    return QJsonDocument(summary).toJson();
}

QByteArray transcriptJson(const QList<Line>& lines) {
    QJsonArray segments;
    double start = 0;
    for (const Line& line : lines) {
        segments.append(QJsonObject{{"start", start},
                                    {"end", start + 4},
                                    {"speaker", line.speaker},
                                    {"track", line.track},
                                    {"text", line.text}});
        start += 5;
    }
    return QJsonDocument(QJsonObject{{"language", "en"}, {"segments", segments}}).toJson();
}

void replaceFile(const QString& path, const QByteArray& bytes) {
    const QString temporary = path + QStringLiteral(".new");
    ASSERT_TRUE(writeFile(temporary, bytes));
    ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()), 0);
}

void makeCall(const QString& name, const QString& status, const QString& startedAt) {
    ASSERT_TRUE(
        writeFile(callFolder(name) + QStringLiteral("/meta.json"), metaJson(name, status, startedAt)));
}

} // namespace corvane::test
