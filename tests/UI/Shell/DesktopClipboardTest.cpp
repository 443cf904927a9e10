#include "UI/Shell/DesktopClipboard.h"
#include "Support/Desktop/ExternalOpener.h"
#include "Support/Desktop/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace corvane;

TEST(DesktopClipboard, CopyCommandsReachTheClipboardOutsideQAModeOnly) {
    DesktopClipboard clipboard;
    Pasteboard::setGeneralBoard(&clipboard);
    ExternalOpener::overrideQAMode(false);
    Pasteboard::copy("Summary text", "the summary");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Summary text");
    ExternalOpener::overrideQAMode(true);
    Pasteboard::copy("QA text", "the transcript");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Summary text");
    clipboard.setText(std::nullopt);
    EXPECT_EQ(clipboard.text(), std::nullopt);
    ExternalOpener::overrideQAMode(std::nullopt);
    Pasteboard::setGeneralBoard(nullptr);
}
