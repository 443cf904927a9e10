// The fixed picker tables of the settings tabs and the values they store.
#include "UI/ViewModels/Settings/SettingsChoices.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvane;

namespace {
QStringList labels(const QList<SettingsChoice>& choices) {
    QStringList result;
    for (const auto& choice : choices)
        result << choice.label;
    return result;
}
QVariantList values(const QList<SettingsChoice>& choices) {
    QVariantList result;
    for (const auto& choice : choices)
        result << choice.value;
    return result;
}
} // namespace

TEST(SettingsChoices, TablesGiveTheirLinuxLabelsAndStoredValues) {
    struct Case {
        const char* what;
        QList<SettingsChoice> choices;
        QStringList labels;
        QVariantList values;
    };
    const Case cases[] = {
        {"shortcut",
         SettingsChoices::shortcuts(),
         {"Alt-Super-A", "Ctrl-Alt-Super-A", "Alt-Super-R", "Off"},
         {"optionCommandA", "controlOptionCommandA", "optionCommandR", "off"}},
        {"notice timeout",
         SettingsChoices::noticeTimeouts(),
         {"8 seconds", "20 seconds", "60 seconds", "Until I dismiss"},
         {8.0, 20.0, 60.0, 0.0}},
        {"text size",
         SettingsChoices::textSizes(QLocale(QLocale::English, QLocale::UnitedStates)),
         {"100%", "125%", "150%", "200%"},
         {1.0, 1.25, 1.5, 2.0}},
        {"silence",
         SettingsChoices::silenceLimits(),
         {"5 minutes", "15 minutes", "30 minutes", "Never"},
         {5.0, 15.0, 30.0, 0.0}},
        {"prompt timeout",
         SettingsChoices::promptTimeouts({15, 30, 45.7, 60}),
         {"15 seconds", "30 seconds", "45 seconds", "60 seconds"},
         {15.0, 30.0, 45.7, 60.0}},
        {"backend",
         SettingsChoices::transcriptionBackends(),
         {"This computer", "Server"},
         {"local", "server"}},
        {"language",
         SettingsChoices::languages(),
         {"Automatic", "Português", "English"},
         {"auto", "pt", "en"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(labels(c.choices), c.labels) << c.what;
        EXPECT_EQ(values(c.choices), c.values) << c.what;
    }
}

TEST(SettingsChoices, APromptTimeoutFromADamagedFileGetsASaneLabel) {
    struct Case {
        double seconds;
        const char* label;
    };
    for (const Case& c :
         {Case{1e300, "1000000000000000 seconds"}, Case{-1e300, "0 seconds"}, Case{std::nan(""), "0 seconds"},
          Case{9.3e18, "1000000000000000 seconds"}, Case{-0.5, "0 seconds"}, Case{45.7, "45 seconds"}}) {
        const auto choices = SettingsChoices::promptTimeouts({c.seconds});
        ASSERT_EQ(choices.size(), 1);
        EXPECT_EQ(choices[0].label, c.label) << c.seconds;
    }
}

TEST(SettingsChoices, StoredValuesFindTheirEntryAndStrangersNone) {
    const auto timeouts = SettingsChoices::noticeTimeouts();
    EXPECT_EQ(SettingsChoices::indexOf(timeouts, 0), 3) << "an integer finds its real";
    EXPECT_EQ(SettingsChoices::indexOf(timeouts, 20.0), 1);
    EXPECT_EQ(SettingsChoices::indexOf(timeouts, 21.0), -1);
    EXPECT_EQ(SettingsChoices::indexOf(SettingsChoices::shortcuts(), QStringLiteral("off")), 3);
    EXPECT_EQ(
        SettingsChoices::indexOf(SettingsChoices::transcriptionBackends(), QStringLiteral("whisperkit")), -1);
    EXPECT_EQ(SettingsChoices::modelDisplayName("ggml-large-v3-turbo-q5_0.bin"), "Whisper Large v3 Turbo");
    EXPECT_EQ(SettingsChoices::modelDisplayName("parakeet-tdt-0.6b-v3.q8_0.gguf"), "Parakeet TDT 0.6B v3");
    EXPECT_EQ(SettingsChoices::modelDisplayName("ggml-small.bin"), "ggml-small.bin");
}
