#pragma once

#include "TestSupport.h"

#include "Support/ConfigWriter.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <expected>

namespace corvane::test {

// A validation that takes every candidate config.json.
inline CorvaneConfig::Result acceptEverything(const QByteArray&) {
    return {};
}

inline QString configPath() {
    return home() + "/config.json";
}

// Points CORVANE_CLI at the scriptable fake tool for the current test: `script` is shell code run
// with the tool's arguments; every run's arguments go to the journal.
class FakeSetupTool {
public:
    explicit FakeSetupTool(const QByteArray& script = "exit 0") {
        qputenv("CORVANE_CLI", fixture("fake-corvane-setup").toUtf8());
        qputenv("FAKE_CORVANE_JOURNAL", journalPath().toUtf8());
        qputenv("FAKE_CORVANE_SCRIPT", scriptPath().toUtf8());
        QFile::remove(journalPath());
        setScript(script);
    }
    ~FakeSetupTool() {
        qunsetenv("CORVANE_CLI");
        qunsetenv("FAKE_CORVANE_JOURNAL");
        qunsetenv("FAKE_CORVANE_SCRIPT");
    }
    void setScript(const QByteArray& script) { writeFile(scriptPath(), script + "\n"); }
    // The argument lines of every run so far.
    QStringList runs() const {
        return QString::fromUtf8(readFile(journalPath())).split('\n', Qt::SkipEmptyParts);
    }

private:
    static QString journalPath() { return home() + "/fake-tool-journal"; }
    static QString scriptPath() { return home() + "/fake-tool-script.sh"; }
};

} // namespace corvane::test
