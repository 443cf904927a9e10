#pragma once

#include "FakeCorvane.h"
#include "TestSupport.h"

#include "Support/Config/ConfigWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace corvane::test {

// A validation that takes every candidate config.json.
inline CorvaneConfig::Result acceptEverything(const QByteArray&) {
    return {};
}

inline QString configPath() {
    return home() + "/config.json";
}

// One step of the fake tool: these lines on standard output, then the exit status.
inline QJsonObject printing(const QStringList& lines, int status = 0) {
    return QJsonObject{{"lines", QJsonArray::fromStringList(lines)}, {"exit", status}};
}

// The tool's test double with one step that every run takes.
class FakeSetupTool {
public:
    explicit FakeSetupTool(const QJsonObject& step = printing({})) {
        // A fresh journal, also for the second fake of one test.
        QFile::remove(fake_.journalPath());
        setStep(step);
    }
    void setStep(const QJsonObject& step) {
        fake_.scenario(QJsonDocument(QJsonObject{{"*", step}}).toJson(QJsonDocument::Compact));
    }
    // A scenario as the fake reads it, for what QJsonObject cannot hold (bytes that are no UTF-8).
    void setScenario(const QByteArray& json) { fake_.scenario(json); }
    // The arguments of every run so far, each joined with spaces.
    QStringList runs() const {
        QStringList result;
        for (const QJsonObject& run : fake_.invocations()) {
            QStringList arguments;
            for (const auto& argument : run.value("args").toArray())
                arguments << argument.toString();
            result << arguments.join(' ');
        }
        return result;
    }
    QJsonObject lastEnvironment() const { return fake_.invocations().last().value("env").toObject(); }
    // The process of the last run, 0 before any.
    pid_t lastPid() const {
        const auto runs = fake_.invocations();
        return runs.isEmpty() ? 0 : pid_t(runs.last().value("pid").toInteger());
    }

private:
    FakeCorvane fake_;
};

} // namespace corvane::test
