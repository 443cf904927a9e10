// The model's side of the windows: opening before and after openers exist, the activation around
// an opening, the request queue for the Calls window and the text-entry focus.
#include "AppModelHarness.h"

#include "Support/Desktop/ExternalOpener.h"

using namespace corvane;
using namespace corvane::test;

namespace {
struct RecordingActivation : WindowActivation {
    QStringList* calls;
    explicit RecordingActivation(QStringList* into) : calls(into) {}
    void prepare() override { *calls << "prepare"; }
    void activate() override { *calls << "activate"; }
};

class WindowRequestsTest : public AppModelHarness {
protected:
    QStringList steps;
    RecordingActivation recorder{&steps};

    std::map<AppWindow, std::function<void()>> openers() {
        std::map<AppWindow, std::function<void()>> map;
        for (AppWindow window : {AppWindow::calls, AppWindow::setup, AppWindow::settings})
            map[window] = [this, window] { steps << "open " + rawValue(window); };
        return map;
    }
};
} // namespace

TEST_F(WindowRequestsTest, AWindowAskedForBeforeOpenersExistOpensOnceTheyDo) {
    activation = &recorder;
    makeModel();
    model->open(AppWindow::setup);
    model->open(AppWindow::settings);
    EXPECT_EQ(model->pendingWindow(), AppWindow::settings);
    model->registerWindowOpeners(openers(), "the main menu");
    EXPECT_TRUE(steps.isEmpty()) << "the pending window opens on the next turn";
    settle();
    EXPECT_EQ(steps, (QStringList{"prepare", "open settings"})) << "QA mode activates nothing";
    EXPECT_EQ(model->pendingWindow(), std::nullopt);
    EXPECT_EQ(
        logLines("").filter("window"),
        (QStringList{"INFO the setup window was requested before anything could open it, it opens as soon "
                     "as that is possible",
                     "INFO the settings window was requested before anything could open it, it opens as "
                     "soon as that is possible",
                     "INFO windows can be opened, first registered by the main menu",
                     "INFO opening the settings window"}));
}

TEST_F(WindowRequestsTest, OpeningActivatesOutsideQAModeAndNothingOpensOnceQuittingBegan) {
    activation = &recorder;
    startModel();
    model->registerWindowOpeners(openers(), "a window");
    ExternalOpener::overrideQAMode(false);
    model->open(AppWindow::calls);
    ExternalOpener::overrideQAMode(true);
    model->open(AppWindow::setup);
    ExternalOpener::overrideQAMode(std::nullopt);
    EXPECT_EQ(steps, (QStringList{"prepare", "open calls", "activate", "prepare", "open setup"}));
    steps.clear();
    model->prepareToQuit();
    model->open(AppWindow::calls);
    model->request(WindowRequest::ImportAudio{});
    EXPECT_TRUE(steps.isEmpty());
}

TEST_F(WindowRequestsTest, RequestsQueueWithConsecutiveSerialsUntilFulfilled) {
    makeModel();
    model->registerWindowOpeners(openers(), "the main menu");
    int changes = 0;
    QObject::connect(model.get(), &AppModel::windowRequestsChanged, [&] { ++changes; });
    EXPECT_EQ(model->windowRequestSerial(), 0);

    const auto first = model->request(WindowRequest::ImportAudio{});
    const auto second = model->request(WindowRequest::ImportAudio{});
    const auto search = model->request(WindowRequest::SearchCalls{SearchScope::notes, QString("budget")});
    EXPECT_EQ(first.serial, 1);
    EXPECT_EQ(second.serial, 2);
    EXPECT_EQ(search.serial, 3);
    EXPECT_EQ(model->windowRequestSerial(), 3);
    EXPECT_EQ(model->windowRequests(), (QList<WindowRequest>{first, second, search}));
    EXPECT_EQ(steps, (QStringList{"open calls", "open calls", "open calls"}));

    model->fulfilled(first);
    EXPECT_EQ(model->windowRequests(), (QList<WindowRequest>{second, search}));
    // Unknown requests, or the right kind with another payload or serial, change nothing.
    model->fulfilled({WindowRequest::ImportAudio{}, 9});
    model->fulfilled({WindowRequest::SearchCalls{SearchScope::notes, std::nullopt}, 3});
    model->fulfilled(first);
    EXPECT_EQ(model->windowRequests(), (QList<WindowRequest>{second, search}));
    EXPECT_EQ(changes, 4);
}

TEST_F(WindowRequestsTest, TextEntryFocusIsPublishedOnALaterTurnAndLoggedOnlyOnChange) {
    makeModel();
    int changes = 0;
    QObject::connect(model.get(), &AppModel::textEntryHasFocusChanged, [&] { ++changes; });
    model->noteTextEntryFocus(true);
    EXPECT_FALSE(model->textEntryHasFocus());
    settle();
    EXPECT_TRUE(model->textEntryHasFocus());
    model->noteTextEntryFocus(true);
    model->noteTextEntryFocus(false);
    model->noteTextEntryFocus(false);
    settle();
    EXPECT_FALSE(model->textEntryHasFocus());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(logLines("text entry focus"),
              (QStringList{"INFO text entry focus: true", "INFO text entry focus: false"}));
}
