#include "Platform/Linux/PulseIdentity.h"

#include <gtest/gtest.h>

using namespace corvane;
using PulseIdentity::LocalProcess;
using PulseIdentity::Properties;

namespace {

struct IdentityCase {
    const char* what;
    Properties properties;
    LocalProcess local; // what /proc says about the stream's pid
    QStringList expected;
};

TEST(PulseIdentity, GivesEachProcessItsLinuxIdentifiersAndTheOtherPlatformsOnes) {
    const IdentityCase cases[] = {
        {"Slack from a package: the binary, and Slack's identifier elsewhere",
         {{"application.process.binary", "slack"},
          {"application.process.id", "10"},
          {"application.name", "Chromium"}},
         {"/usr/lib/slack/slack", {}, {}},
         {"slack", "com.tinyspeck.slackmacgap"}},
        {"Slack as a Flatpak under PipeWire",
         {{"pipewire.access.portal.app_id", "com.slack.Slack"},
          {"application.process.binary", "slack"},
          {"application.process.id", "2"}},
         {},
         {"com.slack.Slack", "slack", "com.tinyspeck.slackmacgap"}},
        {"Zoom as a Snap, known from its executable's path",
         {{"application.process.binary", "zoom"}, {"application.process.id", "11"}},
         {"/snap/zoom-client/225/zoom/zoom", {}, {}},
         {"zoom-client", "zoom", "us.zoom.xos"}},
        {"an app started from its desktop entry",
         {{"application.id", "org.example.Talk"},
          {"application.process.binary", "talk"},
          {"application.process.id", "12"}},
         {"/usr/bin/talk", {}, "/usr/share/applications/org.example.Talk.desktop"},
         {"org.example.Talk", "talk"}},
        {"a sandbox's pid that is someone else here: /proc is not believed",
         {{"application.process.binary", "discord"}, {"application.process.id", "2"}},
         {"/usr/lib/systemd/systemd", "org.other.App", {}},
         {"discord", "com.hnc.Discord"}},
        {"the Flatpak id from the sandbox's info file",
         {{"application.process.binary", "firefox"}, {"application.process.id", "13"}},
         {"/app/lib/firefox/firefox", "org.mozilla.firefox", {}},
         {"org.mozilla.firefox", "firefox"}},
        {"Chrome's identifier is the same on both platforms, listed once",
         {{"application.process.binary", "chrome"}, {"application.process.id", "14"}},
         {},
         {"chrome", "com.google.Chrome"}},
        {"Teams for Linux, by its binary",
         {{"application.process.binary", "teams-for-linux"}, {"application.process.id", "15"}},
         {},
         {"teams-for-linux", "com.microsoft.teams2", "com.microsoft.teams"}},
    };
    for (const auto& c : cases) {
        const auto reader = [&](const QString&) { return c.local; };
        EXPECT_EQ(PulseIdentity::identifiers(c.properties, reader), c.expected) << c.what;
    }
}

TEST(PulseIdentity, GroupsStreamsByProcessAndIgnoresThoseOfNoApplication) {
    const Properties call = {{"application.process.id", "2"}, {"application.process.binary", "slack"}};
    // Another context of the same process, which names the application its own way.
    const Properties sameProcess = {{"application.process.id", "2"},
                                    {"application.process.binary", "slack"},
                                    {"application.id", "org.qt-project.Multimedia"},
                                    {"media.name", "another stream"}};
    // Two Flatpak apps both see themselves as pid 2.
    const Properties otherSandbox = {{"application.process.id", "2"}, {"application.process.binary", "zoom"}};
    const Properties remap = {{"media.name", "Remapped Stream"}, {"media.role", "filter"}};
    const Properties nameOnly = {{"application.name", "Some Player"}};

    EXPECT_EQ(PulseIdentity::processKey(call), PulseIdentity::processKey(sameProcess));
    EXPECT_NE(PulseIdentity::processKey(call), PulseIdentity::processKey(otherSandbox));
    EXPECT_TRUE(PulseIdentity::processKey(remap).isEmpty());
    EXPECT_FALSE(PulseIdentity::processKey(nameOnly).isEmpty());
    EXPECT_NE(PulseIdentity::identityKey(call), PulseIdentity::identityKey(sameProcess));
}

} // namespace
