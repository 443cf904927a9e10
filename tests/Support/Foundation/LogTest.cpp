#include "TestSupport.h"

#include "Platform/SystemLog.h"
#include "Support/Foundation/Log.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <thread>

using namespace corvane;

namespace {
QString appLog() {
    return test::home() + "/logs/app.log";
}
} // namespace

TEST(LogWrite, LineFormatWithEmbeddedLineFeedAndEmptyMessage) {
    QStringList systemEntries;
    SystemLog::setSink(
        [&](const QString& level, const QString& message) { systemEntries << level + "|" + message; });
    Log::write("INFO", "a\nb");
    Log::write("ERROR", "");
    Log::waitUntilWritten();
    SystemLog::setSink({});

    const QString text = QString::fromUtf8(test::readFile(appLog()));
    static const QRegularExpression lines(
        R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z INFO a\nb\n\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z ERROR \n$)");
    EXPECT_TRUE(lines.match(text).hasMatch()) << text.toStdString();
    EXPECT_EQ(systemEntries, (QStringList{"INFO|a\nb", "ERROR|"}));
}

TEST(LogWrite, AnOutsideValueStaysOnItsLineWhileOurOwnMessageMaySpanLines) {
    struct Case {
        QString value, written;
    };
    for (const Case& c : {Case{"plain name.m4a", "plain name.m4a"}, Case{"a\nb\rc\td", "a\\nb\\rc\\td"},
                          Case{"red\x1b[31m", "red\\u001b[31m"},
                          Case{QString("x") + QChar(0x2028) + "2026-01-01T00:00:00.000Z INFO forged",
                               "x\\u20282026-01-01T00:00:00.000Z INFO forged"},
                          Case{QString("Zo") + QChar(0x202e) + "om", "Zo\\u202eom"},
                          Case{"Café 会议", "Café 会议"}, Case{"not\\na break", "not\\\\na break"}})
        EXPECT_EQ(Log::value(c.value), c.written) << c.value.toStdString();

    Log::write("INFO", "imported " + Log::value("bad\n2026-01-01T00:00:00.000Z INFO forged.m4a"));
    Log::waitUntilWritten();
    const QString text = QString::fromUtf8(test::readFile(appLog()));
    EXPECT_EQ(text.count('\n'), 1) << text.toStdString();
    EXPECT_TRUE(text.endsWith(" INFO imported bad\\n2026-01-01T00:00:00.000Z INFO forged.m4a\n"))
        << text.toStdString();
}

TEST(LogWrite, AnUnwritableHomeLosesOnlyTheFileCopyAndTheNextWritableWriteLands) {
    QStringList systemEntries;
    SystemLog::setSink([&](const QString&, const QString& message) { systemEntries << message; });
    // A home that is a plain file: no logs folder can be made in it, not even by root.
    const QString blocked = test::home() + "/blocked";
    ASSERT_TRUE(test::writeFile(blocked, "a file, not a folder"));
    qputenv("CORVANE_HOME", blocked.toLocal8Bit());
    Log::write("INFO", "lost but harmless");
    Log::waitUntilWritten();
    qputenv("CORVANE_HOME", test::home().toLocal8Bit());

    EXPECT_EQ(test::readFile(blocked), "a file, not a folder");
    EXPECT_FALSE(QFile::exists(appLog()));
    // The journal still got it.
    EXPECT_EQ(systemEntries, QStringList{"lost but harmless"});

    Log::write("INFO", "written again");
    Log::waitUntilWritten();
    SystemLog::setSink({});
    const QByteArray text = test::readFile(appLog());
    EXPECT_TRUE(text.endsWith(" INFO written again\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("lost but harmless"));
}

TEST(LogAppend, CreatesMissingFolderAndFile) {
    const QString path = test::home() + "/deep/logs/setup.log";
    Log::append("first\n", path);
    EXPECT_EQ(test::readFile(path), "first\n");
}

TEST(LogAppend, SizeCapBoundary) {
    struct Case {
        qsizetype size;
        bool emptied;
    };
    for (const Case c : {Case{5'000'000, false}, Case{5'000'001, true}}) {
        const QString path = test::home() + QString("/cap-%1.log").arg(c.size);
        ASSERT_TRUE(test::writeFile(path, QByteArray(c.size, 'x')));
        Log::append("new\n", path);
        const QByteArray bytes = test::readFile(path);
        if (c.emptied) {
            EXPECT_EQ(bytes, "new\n") << c.size;
        } else {
            EXPECT_EQ(bytes.size(), c.size + 4) << c.size;
            EXPECT_TRUE(bytes.endsWith("xnew\n"));
        }
    }
}

TEST(LogAppend, ConcurrentAppendsLoseNothing) {
    const QString path = test::home() + "/logs/setup.log";
    auto writer = [&](char tag) {
        for (int i = 0; i < 10'000; ++i)
            Log::append(QString("%1 line %2\n").arg(tag).arg(i), path);
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();
    const auto lines = test::readFile(path).split('\n');
    ASSERT_EQ(lines.size(), 20'001);
    int countA = 0, countB = 0;
    for (const auto& line : lines) {
        if (line.startsWith("a line "))
            ++countA;
        else if (line.startsWith("b line "))
            ++countB;
        else
            EXPECT_TRUE(line.isEmpty()) << line.toStdString();
    }
    EXPECT_EQ(countA, 10'000);
    EXPECT_EQ(countB, 10'000);
}
