#include "Support/Config/TranscriptionModels.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(TranscriptionModels, Choices) {
    const QString turbo = "ggml-large-v3-turbo-q5_0.bin";
    const QString parakeet = "parakeet-tdt-0.6b-v3.q8_0.gguf";
    struct Case {
        const char* what;
        QStringList installed;
        QString selected;
        QStringList expected;
    };
    const Case cases[] = {
        {"empty folder", {}, turbo, {turbo, parakeet}},
        {"installed sorted after built-ins, silero and others dropped",
         {turbo, "b.gguf", "a.bin", "ggml-silero-v5.bin", "notes.txt"},
         turbo,
         {turbo, parakeet, "a.bin", "b.gguf"}},
        {"exact, case-sensitive endings",
         {"X.BIN", "model.bin.part", "m.gguf"},
         turbo,
         {turbo, parakeet, "m.gguf"}},
        {"selected but missing goes last", {"a.bin"}, "mine.bin", {turbo, parakeet, "a.bin", "mine.bin"}},
        {"empty selection is listed", {}, "", {turbo, parakeet, ""}},
        {"capitals sort first",
         {"b.bin", "B.bin", "a.bin"},
         parakeet,
         {turbo, parakeet, "B.bin", "a.bin", "b.bin"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TranscriptionModels::choices(c.installed, c.selected), c.expected);
    }
}
