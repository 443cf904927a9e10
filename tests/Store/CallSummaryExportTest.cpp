#include "Store/CallSummaryExport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
CallRecord recordWithSummary(bool summary) {
    CallRecord record;
    record.meta.id = "c";
    record.meta.source.name = "Slack";
    record.meta.status = CallStatus::done;
    if (summary) {
        record.summary = CallSummary{};
        record.summary->title = "Roadmap";
    }
    return record;
}
} // namespace

TEST(CallSummaryExport, NeedsASummaryAndAReadableMarkdownFile) {
    const QString file = test::home() + "/summary.md";
    ASSERT_TRUE(test::writeFile(file, "# Roadmap\n"));
    EXPECT_EQ(CallSummaryExport::make(recordWithSummary(false), file), std::nullopt);

    const auto made = CallSummaryExport::make(recordWithSummary(true), file);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->title, "Roadmap");
    EXPECT_EQ(made->markdown, "# Roadmap\n");
    EXPECT_EQ(made->file, QUrl::fromLocalFile(file));

    ASSERT_TRUE(test::writeFile(file, "# Changed later\n"));
    EXPECT_EQ(made->markdown, "# Roadmap\n") << "the text is what was read when the export was built";

    ASSERT_TRUE(test::writeFile(file, "\xff\xfe not UTF-8"));
    EXPECT_EQ(CallSummaryExport::make(recordWithSummary(true), file), std::nullopt);
    EXPECT_EQ(CallSummaryExport::make(recordWithSummary(true), test::home() + "/missing.md"), std::nullopt);
}

TEST(CallSummaryExport, OffersTextThenAMarkdownFile) {
    EXPECT_EQ(CallSummaryExport::textMimeType(), "text/plain");
    const QString fileType = CallSummaryExport::fileMimeType();
    EXPECT_TRUE(fileType == "text/markdown" || fileType == "text/plain") << fileType.toStdString();
}
