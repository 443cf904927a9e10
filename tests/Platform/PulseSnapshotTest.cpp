// Reading the server's streams and devices against a private server.
#include "PulseServer.h"

#include "Platform/Linux/PulseConnection.h"
#include "Platform/Linux/PulseSnapshot.h"

#include <gtest/gtest.h>

using namespace corvane;

// Closing a connection cancels the reads still waiting for replies; their callbacks (and what they
// hold) are released, never run, and never kept until the process ends.
TEST(PulseSnapshot, AReadCancelledByClosingTheConnectionIsReleased) {
    auto started = test::PulseServer::start(test::SoundServerKind::pulseAudio);
    ASSERT_TRUE(started) << started.error().toStdString();
    (*started)->exportToEnvironment();
    auto opened = PulseConnection::open(QStringLiteral("Corvane test"));
    ASSERT_TRUE(opened);
    PulseConnection& connection = **opened;

    for (bool sinkInputsOnly : {true, false}) {
        auto owner = std::make_shared<int>(0);
        std::weak_ptr<int> watched = owner;
        int completions = 0;
        {
            PulseConnection::Lock lock(connection);
            readPulseSnapshot(connection, sinkInputsOnly,
                              [owner, &completions, &connection](std::shared_ptr<PulseSnapshot> snapshot) {
                                  completions += snapshot ? 1 : 100;
                                  connection.signal();
                              });
            owner.reset();
            if (sinkInputsOnly) {
                // A read that completes hands its snapshot over once and lets go of its callback.
                EXPECT_TRUE(connection.waitUntil([&] { return completions > 0; }, std::chrono::seconds(30)));
                EXPECT_EQ(completions, 1);
            } else {
                pa_context_disconnect(connection.context()); // before any reply can arrive
                EXPECT_EQ(completions, 0);
            }
        }
        EXPECT_TRUE(watched.expired()) << (sinkInputsOnly ? "completed" : "cancelled");
    }
}
