#include "TestSupport.h"

#include "Platform/Simulated/SimulatedKeyring.h"
#include "Support/Config/SummaryKeys.h"
#include "Support/Foundation/Log.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
struct Stores {
    std::shared_ptr<SimulatedKeyring> keyring = std::make_shared<SimulatedKeyring>();
    SummaryKeys::Store inKeyring{keyring, false};
    SummaryKeys::Store inMemory{keyring, true};
};

std::optional<QString> secretOf(const SimulatedKeyring& keyring, const QString& variable) {
    auto item = keyring.item(SummaryKeys::service(), variable);
    if (!item)
        return std::nullopt;
    return QString::fromUtf8(item->secret);
}
} // namespace

TEST(SummaryKeys, SaveTrimsRefusesEmptyAndReadsBack) {
    Stores stores;
    for (SummaryKeys::Store* store : {&stores.inKeyring, &stores.inMemory}) {
        SCOPED_TRACE(store->keepsKeysInMemory() ? "in memory" : "keyring");
        ASSERT_TRUE(store->save("  sk-first \n", "OPENAI_API_KEY"));
        EXPECT_EQ(store->key("OPENAI_API_KEY"), "sk-first");
        for (const char* empty : {"", "  ", " \n\t "})
            EXPECT_FALSE(store->save(empty, "OPENAI_API_KEY"));
        EXPECT_EQ(store->key("OPENAI_API_KEY"), "sk-first");
        EXPECT_EQ(store->key("GEMINI_API_KEY"), std::nullopt);
    }
    EXPECT_EQ(secretOf(*stores.keyring, "OPENAI_API_KEY"), "sk-first");
}

TEST(SummaryKeys, SecondSaveKeepsTheFirstLabel) {
    Stores stores;
    stores.keyring->putItem(SummaryKeys::service(), "ANTHROPIC_API_KEY", {"Someone else's label", "old"});
    ASSERT_TRUE(stores.inKeyring.save("new", "ANTHROPIC_API_KEY"));
    EXPECT_EQ(stores.keyring->item(SummaryKeys::service(), "ANTHROPIC_API_KEY"),
              (SimulatedKeyring::Item{"Someone else's label", "new"}));

    ASSERT_TRUE(stores.inKeyring.save("one", "SUMMARY_API_KEY"));
    ASSERT_TRUE(stores.inKeyring.save("two", "SUMMARY_API_KEY"));
    EXPECT_EQ(stores.keyring->item(SummaryKeys::service(), "SUMMARY_API_KEY"),
              (SimulatedKeyring::Item{"Corvane summary API key (SUMMARY_API_KEY)", "two"}));
}

TEST(SummaryKeys, QAModeNeverTouchesTheKeyring) {
    Stores stores;
    stores.keyring->putItem(SummaryKeys::service(), "OPENAI_API_KEY", {"label", "owner's key"});
    EXPECT_EQ(stores.inMemory.key("OPENAI_API_KEY"), std::nullopt);
    ASSERT_TRUE(stores.inMemory.save("qa key", "GEMINI_API_KEY"));
    EXPECT_EQ(stores.inMemory.environment({"OPENAI_API_KEY", "GEMINI_API_KEY"}),
              (QMap<QString, QString>{{"GEMINI_API_KEY", "qa key"}}));
    EXPECT_TRUE(stores.inMemory.remove("GEMINI_API_KEY"));
    EXPECT_TRUE(stores.inMemory.remove("GEMINI_API_KEY"));
    EXPECT_EQ(stores.inMemory.key("GEMINI_API_KEY"), std::nullopt);
    EXPECT_EQ(stores.keyring->calls(), 0);

    // The line says which variable, never the key.
    ASSERT_TRUE(stores.inMemory.save("sk-secret-123", "SUMMARY_API_KEY"));
    Log::waitUntilWritten();
    const QString log = QString::fromUtf8(test::readFile(test::home() + "/logs/app.log"));
    EXPECT_TRUE(log.contains("INFO qa mode: kept the summary API key for SUMMARY_API_KEY in memory"));
    EXPECT_FALSE(log.contains("sk-secret-123"));
}

TEST(SummaryKeys, KeyringFailuresAndOddItems) {
    Stores stores;
    stores.keyring->putItem(SummaryKeys::service(), "OPENAI_API_KEY", {"label", QByteArray("\xff\xfe", 2)});
    EXPECT_EQ(stores.inKeyring.key("OPENAI_API_KEY"), std::nullopt); // not UTF-8
    EXPECT_TRUE(stores.inKeyring.remove("NO_SUCH_KEY"));

    ASSERT_TRUE(stores.inKeyring.save("kept", "GEMINI_API_KEY"));
    stores.keyring->setRemoveFails("The keyring did not delete the key: locked");
    auto removed = stores.inKeyring.remove("GEMINI_API_KEY");
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error(), "The keyring did not delete the key: locked");
    EXPECT_EQ(stores.inKeyring.key("GEMINI_API_KEY"), "kept");

    stores.keyring->setUnavailable("No keyring is available");
    auto saved = stores.inKeyring.save("sk-never-logged", "GEMINI_API_KEY");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "No keyring is available");
    EXPECT_EQ(stores.inKeyring.key("GEMINI_API_KEY"), std::nullopt);
    Log::waitUntilWritten();
    const QString log = QString::fromUtf8(test::readFile(test::home() + "/logs/app.log"));
    EXPECT_TRUE(log.contains("ERROR the summary API key for GEMINI_API_KEY could not be saved"));
    EXPECT_FALSE(log.contains("sk-never-logged"));
}

TEST(SummaryKeys, EnvironmentHoldsOnlyStoredKeys) {
    Stores stores;
    ASSERT_TRUE(stores.inKeyring.save("second", "B_KEY"));
    EXPECT_EQ(stores.inKeyring.environment({"A_KEY", "B_KEY", "C_KEY"}),
              (QMap<QString, QString>{{"B_KEY", "second"}}));
    EXPECT_TRUE(stores.inKeyring.environment({}).isEmpty());
}

TEST(SummaryKeys, SharedStoreKeepsKeysInMemoryUnderTheHarness) {
    // Every test process runs with a relocated home, so the shared store is the QA one.
    EXPECT_TRUE(SummaryKeys::shared()->keepsKeysInMemory());
}
