// The harness's vocabulary against the code: every variable is read somewhere in the application,
// and each reads its text by its own rule.
#include "TestSupport.h"

#include "Support/QA/QAVariables.h"

#include <QDirIterator>
#include <QSet>

#include <gtest/gtest.h>

using namespace corvane;

TEST(QAVariables, EveryVariableIsReadByTheApplicationUnderItsOwnRule) {
    QString sources;
    QDirIterator it(CORVANE_SOURCE_DIR "/src", {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.contains("QAVariables"))
            sources += QString::fromUtf8(test::readFile(path));
    }
    QSet<QString> names;
    for (const auto& variable : QAVariables::all()) {
        const QString name = variable.name;
        EXPECT_TRUE(sources.contains('"' + name + '"')) << name.toStdString() << " is read nowhere";
        EXPECT_FALSE(names.contains(name)) << name.toStdString() << " twice";
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 55 + 3) << "the harness's 55 and Linux's notifications, audio and script";

    const struct {
        const char* name;
        const char* value; // nullptr: unset
        const char* reading;
    } cases[] = {
        {"CORVANE_TEST_IMPORT_AFTER", " 2", "no number: \" 2\""},
        {"CORVANE_TEST_IMPORT_AFTER", "nan", "nan"},
        {"CORVANE_TEST_QUIT_AFTER", "0x10", "16.0"},
        {"CORVANE_TEST_QUIT_AFTER", nullptr, "unset"},
        {"CORVANE_TEST_SKIP_RECOVERY", "true", "off: not \"1\": \"true\""},
        {"CORVANE_TEST_SETUP_PAGE", "+4", "4"},
        {"CORVANE_TEST_SETUP_PAGE", "99999999999999999999", "no integer: \"99999999999999999999\""},
        {"CORVANE_TEST_MICROPHONE_STATUS", "Granted", "ignored: not granted or denied: \"Granted\""},
        {"CORVANE_TEST_TAB", "", "\"\""},
        {"CORVANE_TEST_CALL", "", "unset: empty"},
        {"CORVANE_TEST_OPEN", "calls, ,setup", "[calls, , setup]"},
        {"CORVANE_TEST_WINDOW_SIZE", "1280xx800", "1280.0 x 800.0"},
        {"CORVANE_TEST_URL", "not a link", "no link: \"not a link\""},
    };
    for (const auto& c : cases) {
        QProcessEnvironment env;
        if (c.value)
            env.insert(c.name, c.value);
        const auto found = std::find_if(QAVariables::all().begin(), QAVariables::all().end(),
                                        [&](const auto& v) { return QString(v.name) == c.name; });
        ASSERT_NE(found, QAVariables::all().end()) << c.name;
        EXPECT_EQ(QAVariables::reading(*found, env), c.reading) << c.name << "=" << (c.value ? c.value : "-");
    }
}
