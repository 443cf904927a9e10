// The developer tool's calls-list command over a fixture home: the rows it reads out, a search,
// the picture, and a refused argument.
#include "TestSupport.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

QStringList run(const QString& home, const QStringList& args, int* status = nullptr) {
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CORVANE_HOME", home);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CORVANE_TOOLS_DIR "/corvane-devtool"), QStringList{"calls-list"} + args);
    EXPECT_TRUE(process.waitForFinished(60'000));
    if (status)
        *status = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

TEST(CallsListCommand, ReadsTheListSearchesAndSavesAPicture) {
    const QString home = test::home() + "/list-home";
    for (const auto& [id, started, title] : {std::tuple{"c1", "2026-03-14T09:00:00Z", "Budget review"},
                                             {"c2", "2026-03-13T09:00:00Z", "Hiring plan"}})
        ASSERT_TRUE(test::writeFile(home + "/calls/" + id + "/meta.json",
                                    QStringLiteral(R"({"id":"%1","source":{"name":"Slack"},"title":"%3",)"
                                                   R"("startedAt":"%2","status":"done","tracks":{}})")
                                        .arg(id, started, title)
                                        .toUtf8()));
    QStringList rows = run(home, {});
    ASSERT_EQ(rows.size(), 3) << rows.join('\n').toStdString();
    EXPECT_EQ(rows[0], "March 2026");
    EXPECT_TRUE(rows[1].startsWith("Budget review, "));
    EXPECT_TRUE(rows[2].startsWith("Hiring plan, "));

    const QString png = test::home() + "/list.png";
    rows = run(home, {"--query", "hiring", "--png", png});
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows[0], "March 2026, 1 matching call");
    EXPECT_TRUE(rows[1].startsWith("Hiring plan, "));
    EXPECT_EQ(QImage(png).width(), 280);

    int status = 0;
    run(home, {"--scope", "Everything"}, &status);
    EXPECT_EQ(status, 64);
}

} // namespace
