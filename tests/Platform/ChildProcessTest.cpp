#include "Platform/ChildProcess.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
struct Ran {
    int status = -1;
    QByteArray output;
};

Ran run(const QStringList& shell, std::optional<QByteArray> input) {
    ChildProcessSpec spec;
    spec.program = "/bin/sh";
    spec.arguments = QStringList{"-c"} + shell;
    spec.input = std::move(input);
    auto child = ChildProcess::start(spec);
    EXPECT_TRUE(child);
    if (!child)
        return {};
    Ran ran;
    (*child)->readOutput([&](ChildProcess::Stream, QByteArrayView chunk) { ran.output.append(chunk); });
    ran.status = (*child)->waitForExit();
    return ran;
}
} // namespace

TEST(ChildProcess, FeedsStandardInputWhileReadingAndReportsTheSignalThatEndedTheChild) {
    // More than any pipe holds, so that writing and reading must take turns.
    QByteArray big;
    for (int i = 0; i < 200'000; ++i)
        big += "line " + QByteArray::number(i) + "\n";
    const Ran echoed = run({"cat"}, big);
    EXPECT_EQ(echoed.status, 0);
    EXPECT_EQ(echoed.output, big);

    // A child that reads nothing: the rest of the input is dropped, and this process lives on.
    EXPECT_EQ(run({"exit 3"}, big).status, 3);
    // No input given: standard input is empty.
    EXPECT_EQ(run({"wc -c"}, std::nullopt).output.trimmed(), "0");
    EXPECT_EQ(run({"wc -c"}, QByteArray()).output.trimmed(), "0");

    for (const auto& [signal, status] :
         {std::pair{"TERM", 143}, std::pair{"ABRT", 134}, std::pair{"KILL", 137}})
        EXPECT_EQ(run({QString("kill -%1 $$").arg(signal)}, std::nullopt).status, status) << signal;
}
