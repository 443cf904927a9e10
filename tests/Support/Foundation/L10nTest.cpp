#include "Support/Foundation/L10n.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(L10n, KeyedByEnglishWithLinuxWordings) {
    EXPECT_EQ(L10n::text("Recording"), "Recording");
    EXPECT_EQ(L10n::text("The Mac went to sleep, so this recording stops there."),
              "The computer went to sleep, so this recording stops there.");
}
