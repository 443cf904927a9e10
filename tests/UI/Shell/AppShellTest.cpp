// The window registry over a real model: openers registered by the menu and the windows, one
// window per kind, the Calls window for the model's window state, and the text-entry focus.
#include "AppModelHarness.h"

#include "Support/Desktop/ExternalOpener.h"

#include "Platform/Simulated/SimWindowActivator.h"
#include "UI/Shell/AppWindows.h"
#include "UI/ViewModels/Shell/ActivationPolicy.h"
#include "UI/ViewModels/Shell/FocusedCommandTargets.h"
#include "UI/ViewModels/Shell/MainMenuCommands.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace corvane;
using namespace corvane::test;

namespace {
class AppShellTest : public AppModelHarness {
protected:
    void SetUp() override {
        AppModelHarness::SetUp();
        ActivationPolicy::Environment environment;
        environment.qaMode = [] { return true; };
        environment.place = [](QWindow*) {};
        policy = std::make_unique<ActivationPolicy>(std::move(environment));
        AppWindows::Services services;
        services.policy = policy.get();
        services.targets = &targets;
        services.visibleArea = [] { return QRect(0, 0, 1600, 900); };
        services.activator = &activator;
        services.qaMode = [this] { return qaMode; };
        windows = std::make_unique<AppWindows>(std::move(services));
        activation = windows.get();
        makeModel();
        windows->setModel(model.get());
        MainMenuCommands::Host host;
        host.isRecording = [this] { return model->recording().has_value(); };
        host.open = [this](AppWindow window) { model->open(window); };
        host.request = [this](WindowRequest::Kind kind) { model->request(std::move(kind)); };
        commands = std::make_unique<MainMenuCommands>(host, targets);
        windows->setCommands(commands.get());
    }
    void TearDown() override {
        windows.reset();
        AppModelHarness::TearDown();
    }

    std::unique_ptr<ActivationPolicy> policy;
    SimWindowActivator activator;
    bool qaMode = true;
    FocusedCommandTargets targets;
    std::unique_ptr<AppWindows> windows;
    std::unique_ptr<MainMenuCommands> commands;
};
} // namespace

TEST_F(AppShellTest, OpenersShowOneWindowPerKindAndTheMenuRequestsOpenTheCallsWindow) {
    model->open(AppWindow::setup);
    windows->registerOpeners("the main menu");
    settle();
    ShellWindow* setup = windows->window(AppWindow::setup);
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->isVisible());
    model->open(AppWindow::setup);
    EXPECT_EQ(windows->window(AppWindow::setup), setup) << "a second open raises the same window";
    EXPECT_NE(setup->menuBar(), nullptr);
    EXPECT_EQ(windows->callsWindow(), nullptr);

    commands->importAudio();
    commands->importAudio();
    ASSERT_NE(windows->callsWindow(), nullptr);
    EXPECT_EQ(model->windowRequests().size(), 2);
    EXPECT_EQ(model->windowRequests()[1].serial, 2);
    EXPECT_EQ(logLines("window"),
              (QStringList{"INFO windows can be opened, first registered by the main menu",
                           "INFO window opened: Welcome to Corvane", "INFO window opened: Calls"}));
    setup->close();
    windows->callsWindow()->close();
    EXPECT_EQ(logLines("window closed"), (QStringList{"INFO window closed: Welcome to Corvane, 1 still open",
                                                      "INFO window closed: Calls, 0 still open"}));
    model->open(AppWindow::calls);
    EXPECT_TRUE(windows->callsWindow()->isVisible()) << "a closed window opens again";
}

TEST_F(AppShellTest, FocusInsideTheCallsWindowTellsWhetherATextEntryHasIt) {
    windows->registerOpeners("the main menu");
    ShellWindow* calls = windows->show(AppWindow::calls);
    auto* content = new QWidget;
    auto* search = new QLineEdit(content);
    auto* transcript = new QTextEdit(content);
    transcript->setReadOnly(true);
    auto* notes = new QTextEdit(content);
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(search);
    layout->addWidget(transcript);
    layout->addWidget(notes);
    calls->setContent(content);
    calls->activateWindow();
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::activeWindow() == calls; }));

    search->setFocus();
    ASSERT_TRUE(processEventsUntil([&] { return model->textEntryHasFocus(); }));
    transcript->setFocus();
    ASSERT_TRUE(processEventsUntil([&] { return !model->textEntryHasFocus(); }));
    notes->setFocus();
    ASSERT_TRUE(processEventsUntil([&] { return model->textEntryHasFocus(); }));
    EXPECT_EQ(logLines("text entry focus"),
              (QStringList{"INFO text entry focus: true", "INFO text entry focus: false",
                           "INFO text entry focus: true"}));
    EXPECT_TRUE(AppWindows::takesText(search));
    EXPECT_FALSE(AppWindows::takesText(transcript));
    EXPECT_FALSE(AppWindows::takesText(nullptr));
}

TEST_F(AppShellTest, ALaterLaunchsTokenGoesToTheWindowItOpensAndQAModeActivatesNothing) {
    windows->registerOpeners("the main menu");
    windows->setActivationToken("launch_TIME42");
    model->open(AppWindow::settings);
    EXPECT_TRUE(activator.calls.isEmpty()) << "QA mode: " << activator.calls.join(", ").toStdString();

    qaMode = false;
    ExternalOpener::overrideQAMode(false);
    windows->setActivationToken("launch_TIME43");
    model->open(AppWindow::calls);
    const QString id = QString::number(quint64(windows->callsWindow()->winId()));
    EXPECT_EQ(activator.calls,
              (QStringList{"beforeMap " + id + " launch_TIME43", "activate " + id + " launch_TIME43"}));
    activator.calls.clear();
    model->open(AppWindow::calls);
    EXPECT_EQ(activator.calls, QStringList{"activate " + id + " "}) << "the token is used once";
    ExternalOpener::overrideQAMode(std::nullopt);
}

TEST_F(AppShellTest, ATokenNoWindowTookOnlyEndsTheStartupFeedback) {
    qaMode = false;
    windows->setActivationToken("link_TIME44");
    windows->endUnusedActivation();
    windows->endUnusedActivation();
    EXPECT_EQ(activator.calls, QStringList{"startupComplete link_TIME44"});
    qaMode = true;
    windows->setActivationToken("qa_TIME45");
    windows->endUnusedActivation();
    EXPECT_EQ(activator.calls.size(), 1) << "QA mode sends nothing";
}
