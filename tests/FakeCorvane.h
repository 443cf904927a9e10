#pragma once

// Drives tests/fixtures/fake-corvane (see the top of that script for its scenarios).
#include "TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <signal.h>

namespace corvane::test {

class FakeCorvane {
public:
    FakeCorvane() {
        qputenv("CORVANE_CLI", QFile::encodeName(path()));
        qputenv("FAKE_JOURNAL", QFile::encodeName(journalPath()));
        qunsetenv("FAKE_SCENARIO");
        qunsetenv("FAKE_VALIDATE");
    }
    ~FakeCorvane() {
        // Nothing the fake started may outlive the test.
        for (const QJsonObject& entry : entries()) {
            const auto pid = pid_t(entry.value("pid").toInteger());
            if (pid > 0 && entry.value("kind").toString() == "grandchild")
                ::kill(pid, SIGKILL);
        }
        for (pid_t group : groups_)
            ::killpg(group, SIGKILL);
        qunsetenv("CORVANE_CLI");
        qunsetenv("FAKE_JOURNAL");
        qunsetenv("FAKE_SCENARIO");
        qunsetenv("FAKE_VALIDATE");
    }
    FakeCorvane(const FakeCorvane&) = delete;
    FakeCorvane& operator=(const FakeCorvane&) = delete;

    static QString path() { return fixture("fake-corvane"); }
    QString journalPath() const { return home() + "/fake-journal.jsonl"; }

    void scenario(const QByteArray& json) { qputenv("FAKE_SCENARIO", json); }

    // A scenario whose "setup" run reports the model download in `lines` steps, one every
    // `every` seconds, then waits for a signal; "doctor" says the model is missing and downloadable.
    static QByteArray slowDownload(int lines, double every) {
        QStringList steps;
        for (int line = 1; line <= lines; ++line)
            steps << QStringLiteral(R"({"text":"{\"event\":\"download\",\"file\":\"ggml-base.bin\",)"
                                    R"(\"received\":%1,\"total\":%2}","delay":%3})")
                         .arg(line * 10)
                         .arg(lines * 10 + 10)
                         .arg(every);
        return QStringLiteral(R"({"setup":{"lines":[%1],"hang":true},)"
                              R"("doctor":{"lines":["{\"event\":\"check\",\"name\":\"ggml-base.bin\",)"
                              R"(\"ok\":false,\"downloadable\":true}"]}})")
            .arg(steps.join(QLatin1Char(',')))
            .toUtf8();
    }
    void validate(const char* preset) { qputenv("FAKE_VALIDATE", preset); }

    // Every journal line, in order.
    QList<QJsonObject> entries() const {
        QList<QJsonObject> result;
        for (const QByteArray& line : readFile(journalPath()).split('\n'))
            if (!line.isEmpty())
                result << QJsonDocument::fromJson(line).object();
        return result;
    }
    QList<QJsonObject> invocations() const {
        QList<QJsonObject> result;
        for (const QJsonObject& entry : entries())
            if (entry.value("kind").toString() == "invocation")
                result << entry;
        return result;
    }
    // Kills the process group of every invocation so far when the test ends.
    void killAtEnd() {
        for (const QJsonObject& entry : invocations())
            groups_ << pid_t(entry.value("pgid").toInteger());
    }

private:
    QList<pid_t> groups_;
};

} // namespace corvane::test
