#include "Pipeline/ProcessingStage.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(ProcessingStage, LabelsFromProgressPrefixes) {
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {"Transcribing mic track", "Transcribing your side"},
        {"Transcribing mic track (part 2 of 5)", "Transcribing your side"},
        {"Transcribing system track...", "Transcribing the call"},
        {"Summarizing with claude-cli", "Writing notes and action items"},
        {"Archiving audio", "Archiving audio"},
        {" Transcribing mic track", std::nullopt},
        {"transcribing mic track", std::nullopt},
        {"Transcribing", std::nullopt},
        {R"({"event":"progress","message":"Transcribing mic track"})", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(ProcessingStage::label(line), expected) << line.toStdString();
}
