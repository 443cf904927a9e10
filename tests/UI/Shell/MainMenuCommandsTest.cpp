// The main menu's actions driven without widgets (but for the text editing group's focus): titles, shortcuts,
// enabling and the algorithms behind Import Audio…, Keyboard Shortcuts, Find… and Help.
#include "GateTestLog.h"
#include "TestSupport.h"

#include "Support/Desktop/ExternalOpener.h"
#include "Support/Desktop/Pasteboard.h"
#include "UI/Design/WrappingLabel.h"
#include "UI/ViewModels/Shell/MainMenuCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
struct Harness {
    bool recording = false;
    QStringList did;
    QList<QUrl> opened;
    QString readme;
    FocusedCommandTargets targets;
    std::unique_ptr<MainMenuCommands> commands;

    explicit Harness(bool updater = false) {
        MainMenuCommands::Host host;
        host.updaterHasController = [updater] { return updater; };
        host.canCheckForUpdates = [] { return false; };
        host.isRecording = [this] { return recording; };
        host.stopRecording = [this] { did << "stop"; };
        host.open = [this](AppWindow window) { did << "open " + rawValue(window); };
        host.request = [this](WindowRequest::Kind kind) {
            did << (std::holds_alternative<WindowRequest::ImportAudio>(kind) ? "request importAudio"
                                                                             : "request keyboardShortcuts");
        };
        host.quit = [this] { did << "quit"; };
        host.openExternally = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        host.readmePath = [this] { return readme; };
        commands = std::make_unique<MainMenuCommands>(host, targets);
    }
    QAction* item(const char* title) {
        QAction* found = commands->action(title);
        EXPECT_NE(found, nullptr) << title;
        return found;
    }
    // A Calls window whose actions say what was asked of them.
    CallWindowActions window(CallWindowState state = {}) {
        CallWindowActions actions;
        actions.state = state;
        actions.importAudio = [this] { did << "window importAudio"; };
        actions.showShortcuts = [this] { did << "window showShortcuts"; };
        actions.searchCalls = [this](std::optional<SearchScope> scope) {
            did << "window search " + (scope ? rawValue(*scope) : QString("none"));
        };
        actions.moveToTrash = [this] { did << "window trash"; };
        return actions;
    }
    CallDetailActions detail(CallDetailState state = {}) {
        CallDetailActions actions;
        actions.state = state;
        actions.sourceName = "Zoom";
        actions.findInTranscript = [this] { did << "detail find"; };
        actions.rate = [] { return 1.5F; };
        actions.setRate = [this](float rate) { did << "rate " + QString::number(rate); };
        actions.channel = [] { return PlaybackChannel::call; };
        return actions;
    }
};
} // namespace

TEST(MainMenuCommands, MenusTitlesAndShortcutsInOrder) {
    Harness h;
    QStringList menus;
    for (const auto& menu : h.commands->menus())
        menus << menu.title;
    EXPECT_EQ(menus, (QStringList{"Corvane", "File", "Edit", "View", "Call", "Help"}));
    const std::pair<const char*, const char*> shortcuts[] = {
        {"Settings…", "Ctrl+,"},
        {"Quit Corvane", "Ctrl+Q"},
        {"Import Audio…", "Ctrl+Shift+I"},
        {"Move to Trash", "Ctrl+Del"},
        {"Find…", "Ctrl+F"},
        {"Find Next", "Ctrl+G"},
        {"Find Previous", "Ctrl+Shift+G"},
        {"Search Calls", "Ctrl+Alt+F"},
        {"Summary", "Ctrl+1"},
        {"Transcript", "Ctrl+2"},
        {"Action Items", "Ctrl+3"},
        {"Play/Pause", "Meta+Ctrl+P"},
        {"Skip Back 15 Seconds", "Alt+Left"},
        {"Skip Forward 15 Seconds", "Alt+Right"},
        {"Play from Selection", "Ctrl+Alt+Return"},
        {"Copy Summary", "Ctrl+Shift+C"},
        {"Copy as Checklist", "Ctrl+Alt+Shift+C"},
        {"Reveal in Finder", "Ctrl+Shift+R"},
        {"Process Again", "Ctrl+Alt+P"},
        {"Keyboard Shortcuts", "Ctrl+?"},
        {"Undo", "Ctrl+Z"},
        {"Redo", "Ctrl+Shift+Z"},
        {"Cut", "Ctrl+X"},
        {"Copy", "Ctrl+C"},
        {"Paste", "Ctrl+V"},
        {"Select All", "Ctrl+A"},
        {"Hide Sidebar", "Meta+Ctrl+S"},
        {"About Corvane", ""},
        {"Run Setup Again…", ""},
        {"Copy Transcript", ""},
        {"Corvane Help", ""},
    };
    for (const auto& [title, keys] : shortcuts)
        EXPECT_EQ(h.item(title)->shortcut().toString(QKeySequence::PortableText), keys) << title;
    EXPECT_EQ(h.item("Reveal in Finder")->text(), "Show in File Manager") << "through the string table";

    const auto& call = h.commands->menus()[4];
    QStringList submenus;
    for (const auto& entry : call.entries) {
        if (!entry.submenu.isEmpty()) {
            QStringList items;
            for (QAction* item : entry.items)
                items << item->text();
            submenus << entry.submenu + ": " + items.join(", ");
        }
    }
    EXPECT_EQ(submenus, (QStringList{QString::fromUtf8("Playback Speed: 1×, 1.25×, 1.5×, 2×"),
                                     "Hear: Both, Only You, Only Call"}));
    EXPECT_EQ(MainMenuCommands::rateTitle(1.25F, QLocale(QLocale::German)), QString::fromUtf8("1,25×"));

    EXPECT_EQ(h.commands->action("Check for Updates…"), nullptr) << "no updater controller on Linux";
    Harness withUpdater(true);
    QAction* check = withUpdater.item("Check for Updates…");
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isEnabled()) << "present but disabled while no check can start";
    EXPECT_EQ(withUpdater.commands->menus()[0].entries[4].action, check) << "after About and Settings";
}

TEST(MainMenuCommands, EnablingFollowsTheFocusedRecordsAndTheRecording) {
    Harness h;
    EXPECT_TRUE(h.item("Import Audio…")->isEnabled());
    EXPECT_TRUE(h.item("Keyboard Shortcuts")->isEnabled());
    for (const char* title :
         {"Find…", "Move to Trash", "Summary", "Play/Pause", "Copy Summary", "Stop Recording"})
        EXPECT_FALSE(h.item(title)->isEnabled()) << title;
    EXPECT_EQ(h.item("Quit Corvane")->text(), "Quit Corvane");

    h.recording = true;
    h.commands->refresh();
    EXPECT_EQ(h.item("Quit Corvane")->text(), "Stop Recording and Quit");
    EXPECT_TRUE(h.item("Stop Recording")->isEnabled());
    h.item("Stop Recording")->trigger();
    h.item("Quit Corvane")->trigger();
    EXPECT_EQ(h.did, (QStringList{"stop", "quit"}));

    // Published records count only while the Calls window is focused.
    h.targets.publishWindow(h.window({true, true}));
    EXPECT_FALSE(h.item("Move to Trash")->isEnabled());
    h.targets.setCallsWindowFocused(true);
    EXPECT_TRUE(h.item("Move to Trash")->isEnabled());
    h.targets.publishDetail(h.detail({true, false, false, true, false, false, false}));
    for (const char* title :
         {"Summary", "Transcript", "Copy Summary", "Share…", "Play/Pause", "Reveal in Finder"})
        EXPECT_TRUE(h.item(title)->isEnabled()) << title;
    for (const char* title :
         {"Copy Transcript", "Action Items", "Find Next", "Play from Selection", "Process Again"})
        EXPECT_FALSE(h.item(title)->isEnabled()) << title;
    const auto& call = h.commands->menus()[4];
    const auto& speed = call.entries[call.entries.size() - 2];
    const auto& hear = call.entries.back();
    EXPECT_TRUE(speed.items[2]->isChecked()) << "the detail's rate, 1.5×";
    EXPECT_TRUE(speed.items[2]->isEnabled());
    EXPECT_EQ(hear.items[2]->text(), "Only Zoom");
    EXPECT_TRUE(hear.items[2]->isChecked());
    speed.items[3]->trigger();
    EXPECT_EQ(h.did.last(), "rate 2");

    h.targets.setCallsWindowFocused(false);
    EXPECT_FALSE(h.item("Summary")->isEnabled());
    EXPECT_FALSE(speed.items[2]->isEnabled());
    EXPECT_TRUE(speed.items[0]->isChecked()) << "no detail: a constant 1×";
}

TEST(MainMenuCommands, UndoRedoAndTheSidebarActOnTheFocusedCallsWindow) {
    Harness h;
    QUndoStack stack;
    bool sidebarShown = true;
    std::function<void()> publish;
    publish = [&] {
        CallWindowActions actions = h.window();
        actions.undoStack = &stack;
        actions.sidebarShown = sidebarShown;
        actions.toggleSidebar = [&] {
            sidebarShown = !sidebarShown;
            publish();
        };
        h.targets.publishWindow(actions);
    };
    publish();
    QAction* undo = h.item("Undo");
    QAction* redo = h.item("Redo");
    QAction* sidebar = h.item("Hide Sidebar");
    EXPECT_FALSE(undo->isEnabled()) << "the Calls window is not focused";
    EXPECT_FALSE(sidebar->isEnabled());
    h.targets.setCallsWindowFocused(true);
    EXPECT_FALSE(undo->isEnabled()) << "nothing to undo";
    EXPECT_EQ(undo->text(), "Undo");

    int moved = 1;
    struct Move : QUndoCommand {
        int& calls;
        explicit Move(int& c) : QUndoCommand(QStringLiteral("Move to Trash")), calls(c) {}
        void undo() override { --calls; }
        void redo() override { ++calls; }
    };
    stack.push(new Move(moved)); // the push does the step: 2
    EXPECT_TRUE(undo->isEnabled()) << "the stack's change reaches the menu";
    EXPECT_EQ(undo->text(), "Undo Move to Trash");
    EXPECT_FALSE(redo->isEnabled());
    undo->trigger();
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(redo->text(), "Redo Move to Trash");
    EXPECT_FALSE(undo->isEnabled());
    redo->trigger();
    EXPECT_EQ(moved, 2);

    EXPECT_TRUE(sidebar->isEnabled());
    sidebar->trigger();
    EXPECT_FALSE(sidebarShown);
    EXPECT_EQ(sidebar->text(), "Show Sidebar");
    sidebar->trigger();
    EXPECT_EQ(sidebar->text(), "Hide Sidebar");

    h.targets.setCallsWindowFocused(false);
    EXPECT_FALSE(undo->isEnabled()) << "another window's Undo is not the Calls window's";
}

TEST(MainMenuCommands, ImportShortcutsAndFindGoToTheFocusedWindowOrBecomeRequests) {
    Harness h;
    h.commands->importAudio();
    h.commands->showShortcuts();
    h.commands->find(); // nothing focused: nothing to do
    EXPECT_EQ(h.did, (QStringList{"request importAudio", "request keyboardShortcuts"}));
    h.did.clear();

    h.targets.publishWindow(h.window());
    h.targets.setCallsWindowFocused(true);
    h.commands->importAudio();
    h.commands->showShortcuts();
    h.commands->find();
    h.targets.publishDetail(h.detail());
    h.commands->find();
    CallDetailState transcript;
    transcript.transcriptShowing = true;
    h.targets.publishDetail(h.detail(transcript));
    h.item("Find…")->trigger();
    EXPECT_EQ(h.did, (QStringList{"window importAudio", "window showShortcuts", "window search none",
                                  "window search Notes", "detail find"}));
}

TEST(MainMenuCommands, HelpAndLegalPagesLeaveThroughTheOneGate) {
    Harness h;
    h.item("Corvane Help")->trigger();
    EXPECT_EQ(test::appLogLines(), QStringList{"ERROR the README is missing from the app bundle"});
    EXPECT_TRUE(h.opened.isEmpty());

    h.readme = test::home() + "/README.md";
    test::writeFile(h.readme, "# Corvane\n");
    h.item("Corvane Help")->trigger();
    h.item("Privacy Policy")->trigger();
    h.item("Terms of Service")->trigger();
    ASSERT_EQ(h.opened.size(), 3);
    EXPECT_EQ(h.opened[0], QUrl::fromLocalFile(h.readme));
    EXPECT_EQ(h.opened[1].path(), "/privacy");
    EXPECT_EQ(h.opened[2].path(), "/terms");
}

// Cut, Copy, Paste and Select All reach whatever holds the keyboard: a field, and a selectable text
// of ours that has no editing keys of its own once the menu's shortcuts take them; over anything
// else they do nothing.
TEST(MainMenuCommands, TheTextEditingGroupActsOnTheFocusedText) {
    Harness h;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(QStringLiteral("hello world"));
    auto* text = new Design::WrappingLabel(QStringLiteral("We agreed the two roles."));
    text->setSelectable(true);
    text->setFocusPolicy(Qt::StrongFocus);
    auto* button = new QPushButton(QStringLiteral("Nothing to copy"));
    layout->addWidget(field);
    layout->addWidget(text);
    layout->addWidget(button);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(test::processEventsUntil([&] { return QApplication::activeWindow() == &window; }));
    QClipboard* clipboard = QGuiApplication::clipboard();

    field->setFocus();
    ASSERT_TRUE(test::processEventsUntil([&] { return QGuiApplication::focusObject() == field; }));
    h.item("Select All")->trigger();
    h.item("Copy")->trigger();
    EXPECT_EQ(clipboard->text(), "hello world");
    h.item("Cut")->trigger();
    EXPECT_EQ(field->text(), "");
    h.item("Paste")->trigger();
    h.item("Paste")->trigger();
    EXPECT_EQ(field->text(), "hello worldhello world");

    text->setFocus();
    ASSERT_TRUE(test::processEventsUntil([&] { return QGuiApplication::focusObject() == text; }));
    h.item("Select All")->trigger();
    h.item("Copy")->trigger();
    // Our texts copy through the application's pasteboard (a private one in QA mode).
    TextBoard& board =
        ExternalOpener::qaModeIsActive() ? Pasteboard::privateBoard() : Pasteboard::generalBoard();
    EXPECT_EQ(board.text(), "We agreed the two roles.");

    button->setFocus();
    ASSERT_TRUE(test::processEventsUntil([&] { return QGuiApplication::focusObject() == button; }));
    h.item("Paste")->trigger();
    h.item("Copy")->trigger();
    EXPECT_EQ(board.text(), "We agreed the two roles.") << "a button has nothing to copy";
    EXPECT_EQ(clipboard->text(), "hello world");
}
