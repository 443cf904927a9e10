#include "Support/QA/QAHooks.h"
#include "Audio/AudioQAHooks.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(QAHooks, FailsOnlyTheTrackThatIsNamed) {
    struct Case {
        const char* value; // nullptr: unset
        bool micFails;
        bool systemFails;
    };
    for (const Case c :
         {Case{nullptr, false, false}, Case{"mic", true, false}, Case{"system", false, true},
          Case{"", false, false}, Case{"MIC", false, false}, Case{"mic,system", false, false}}) {
        if (c.value)
            qputenv("CORVANE_TEST_FAIL_TRACK", c.value);
        else
            qunsetenv("CORVANE_TEST_FAIL_TRACK");
        const auto mic = QAHooks::failTrackIfRequested(RecordedTrack::mic);
        const auto system = QAHooks::failTrackIfRequested(RecordedTrack::system);
        EXPECT_EQ(!mic, c.micFails) << (c.value ? c.value : "unset");
        EXPECT_EQ(!system, c.systemFails) << (c.value ? c.value : "unset");
        if (!mic) {
            EXPECT_EQ(mic.error().message, "QA: the mic track was asked to fail");
        }
        if (!system) {
            EXPECT_EQ(system.error().message, "QA: the system track was asked to fail");
        }
    }
    qunsetenv("CORVANE_TEST_FAIL_TRACK");
}
