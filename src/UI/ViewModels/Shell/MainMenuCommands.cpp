#include "UI/ViewModels/Shell/MainMenuCommands.h"

#include "Support/App/LegalPages.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/OutsideText.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMetaMethod>

namespace corvane {

namespace {
const char quitTitle[] = "Quit Corvane";
const char stopAndQuitTitle[] = "Stop Recording and Quit";

// Runs the method if the focused object has it (a field, a text view); nothing otherwise.
void invokeOnFocus(const char* signature) {
    QObject* focused = QGuiApplication::focusObject();
    if (!focused)
        return;
    const QMetaObject* meta = focused->metaObject();
    const int index = meta->indexOfMethod(signature);
    if (index >= 0)
        meta->method(index).invoke(focused);
}
} // namespace

MainMenuCommands::MainMenuCommands(Host host, FocusedCommandTargets& targets, QObject* parent)
    : QObject(parent), host_(std::move(host)), targets_(targets) {
    build();
    connect(&targets_, &FocusedCommandTargets::changed, this, &MainMenuCommands::refresh);
    refresh();
}

MainMenuCommands::~MainMenuCommands() = default;

QString MainMenuCommands::rateTitle(float rate, const QLocale& locale) {
    return locale.toString(double(rate), 'g', 3) + QChar(0x00D7);
}

QAction* MainMenuCommands::action(const QString& englishTitle) const {
    const auto found = byTitle_.find(englishTitle);
    return found == byTitle_.end() ? nullptr : found->second;
}

QAction* MainMenuCommands::add(Menu& menu, const char* title, const QKeySequence& shortcut,
                               std::function<void()> run, std::optional<WindowCommand> command) {
    auto* item = new QAction(L10n::text(title), this);
    item->setShortcut(shortcut);
    // One set of actions serves every main window's menu bar; the shortcut reaches whichever is active.
    item->setShortcutContext(Qt::ApplicationShortcut);
    connect(item, &QAction::triggered, this, [run = std::move(run)] {
        if (run)
            run();
    });
    menu.entries.push_back({item, {}, {}});
    byTitle_[QString::fromUtf8(title)] = item;
    if (command)
        dependent_.emplace_back(item, *command);
    return item;
}

void MainMenuCommands::separator(Menu& menu) {
    menu.entries.push_back({});
}

void MainMenuCommands::build() {
    const auto window = [this] { return targets_.window(); };
    const auto detail = [this] { return targets_.detail(); };
    const auto onDetail = [detail](auto member) {
        return [detail, member] {
            if (const auto actions = detail(); actions && (*actions).*member)
                ((*actions).*member)();
        };
    };

    Menu app{L10n::text("Corvane"), {}};
    add(app, "About Corvane", {}, [this] {
        if (host_.showAbout)
            host_.showAbout();
    })->setMenuRole(QAction::NoRole);
    separator(app);
    add(app, "Settings…", QKeySequence(Qt::CTRL | Qt::Key_Comma),
        [this] { host_.open(AppWindow::settings); });
    add(app, "Run Setup Again…", {}, [this] { host_.open(AppWindow::setup); });
    if (host_.updaterHasController && host_.updaterHasController()) {
        checkForUpdates_ = add(app, "Check for Updates…", {}, [this] {
            if (host_.checkForUpdates)
                host_.checkForUpdates();
        });
    }
    separator(app);
    quit_ = add(app, quitTitle, QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { host_.quit(); });
    quit_->setMenuRole(QAction::NoRole);
    menus_.push_back(std::move(app));

    Menu file{L10n::text("File"), {}};
    add(
        file, "Import Audio…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), [this] { importAudio(); },
        WindowCommand::importAudio);
    separator(file);
    QAction* trash = add(
        file, "Move to Trash", QKeySequence(Qt::CTRL | Qt::Key_Delete),
        [window] {
            if (const auto actions = window(); actions && actions->moveToTrash)
                actions->moveToTrash();
        },
        WindowCommand::moveToTrash);
    trash->setProperty(symbolProperty, QStringLiteral("trash"));
    menus_.push_back(std::move(file));

    Menu edit{L10n::text("Edit"), {}};
    const auto undoStack = [window]() -> QUndoStack* {
        const auto actions = window();
        return actions ? actions->undoStack.data() : nullptr;
    };
    undo_ = add(edit, "Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), [undoStack] {
        if (QUndoStack* stack = undoStack(); stack && stack->canUndo())
            stack->undo();
    });
    redo_ = add(edit, "Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [undoStack] {
        if (QUndoStack* stack = undoStack(); stack && stack->canRedo())
            stack->redo();
    });
    separator(edit);
    // The text editing group acts on whatever holds the keyboard: a field, the transcript, a
    // selectable text. A field takes its own keys first; the items reach the rest.
    add(edit, "Cut", QKeySequence::Cut, [] { invokeOnFocus("cut()"); });
    add(edit, "Copy", QKeySequence::Copy, [] { invokeOnFocus("copy()"); });
    add(edit, "Paste", QKeySequence::Paste, [] { invokeOnFocus("paste()"); });
    add(edit, "Select All", QKeySequence::SelectAll, [] { invokeOnFocus("selectAll()"); });
    separator(edit);
    add(
        edit, "Find…", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { find(); }, WindowCommand::find);
    add(
        edit, "Find Next", QKeySequence(Qt::CTRL | Qt::Key_G),
        [detail] {
            if (const auto actions = detail(); actions && actions->findMatch)
                actions->findMatch(CallDetailActions::FindDirection::next);
        },
        WindowCommand::findNext);
    add(
        edit, "Find Previous", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G),
        [detail] {
            if (const auto actions = detail(); actions && actions->findMatch)
                actions->findMatch(CallDetailActions::FindDirection::previous);
        },
        WindowCommand::findPrevious);
    separator(edit);
    add(
        edit, "Search Calls", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F),
        [window] {
            if (const auto actions = window(); actions && actions->searchCalls)
                actions->searchCalls(std::nullopt);
        },
        WindowCommand::searchCalls);
    menus_.push_back(std::move(edit));

    Menu view{L10n::text("View"), {}};
    const auto showTab = [window](DetailTab tab) {
        return [window, tab] {
            if (const auto actions = window(); actions && actions->showTab)
                actions->showTab(tab);
        };
    };
    add(view, "Summary", QKeySequence(Qt::CTRL | Qt::Key_1), showTab(DetailTab::summary),
        WindowCommand::showSummary);
    add(view, "Transcript", QKeySequence(Qt::CTRL | Qt::Key_2), showTab(DetailTab::transcript),
        WindowCommand::showTranscript);
    add(view, "Action Items", QKeySequence(Qt::CTRL | Qt::Key_3),
        onDetail(&CallDetailActions::showActionItems), WindowCommand::showActionItems);
    separator(view);
    sidebar_ = add(view, "Hide Sidebar", QKeySequence(Qt::META | Qt::CTRL | Qt::Key_S), [window] {
        if (const auto actions = window(); actions && actions->toggleSidebar)
            actions->toggleSidebar();
    });
    menus_.push_back(std::move(view));

    Menu call{L10n::text("Call"), {}};
    stopRecording_ = add(call, "Stop Recording", {}, [this] { host_.stopRecording(); });
    separator(call);
    add(call, "Play/Pause", QKeySequence(Qt::META | Qt::CTRL | Qt::Key_P),
        onDetail(&CallDetailActions::playPause), WindowCommand::playPause);
    // Alt with the arrows: GNOME, KDE Plasma and openbox switch workspaces with Ctrl+Alt (or
    // Super) and the arrows by default, and none of them binds Alt with an arrow alone.
    add(call, "Skip Back 15 Seconds", QKeySequence(Qt::ALT | Qt::Key_Left),
        onDetail(&CallDetailActions::skipBack), WindowCommand::skipBack);
    add(call, "Skip Forward 15 Seconds", QKeySequence(Qt::ALT | Qt::Key_Right),
        onDetail(&CallDetailActions::skipForward), WindowCommand::skipForward);
    add(call, "Play from Selection", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Return),
        onDetail(&CallDetailActions::playFromSelection), WindowCommand::playFromSelection);
    separator(call);
    add(call, "Copy Summary", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
        onDetail(&CallDetailActions::copySummary), WindowCommand::copySummary)
        ->setProperty(symbolProperty, QStringLiteral("doc.on.doc"));
    add(call, "Copy Transcript", {}, onDetail(&CallDetailActions::copyTranscript),
        WindowCommand::copyTranscript);
    add(call, "Copy as Checklist", QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_C),
        onDetail(&CallDetailActions::copyChecklist), WindowCommand::copyChecklist)
        ->setProperty(symbolProperty, QStringLiteral("checklist"));
    const auto markAll = [detail](bool done) {
        return [detail, done] {
            if (const auto actions = detail(); actions && actions->markAll)
                actions->markAll(done);
        };
    };
    add(call, "Mark All Done", {}, markAll(true), WindowCommand::markAll);
    add(call, "Mark All Not Done", {}, markAll(false), WindowCommand::markAll);
    add(
        call, "Share…", {},
        [detail] {
            if (const auto actions = detail(); actions && actions->share && actions->shareSummary)
                actions->shareSummary(*actions->share);
        },
        WindowCommand::share)
        ->setProperty(symbolProperty, QStringLiteral("square.and.arrow.up"));
    separator(call);
    add(call, "Reveal in Finder", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
        onDetail(&CallDetailActions::revealInFinder), WindowCommand::revealInFinder);
    add(call, "Process Again", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P),
        onDetail(&CallDetailActions::processAgain), WindowCommand::processAgain)
        ->setProperty(symbolProperty, QStringLiteral("arrow.clockwise"));
    separator(call);

    rates_ = new QActionGroup(this);
    rates_->setExclusive(true);
    Entry speed{nullptr, L10n::text("Playback Speed"), {}};
    for (float rate : playbackRates) {
        auto* item = new QAction(rateTitle(rate, QLocale()), rates_);
        item->setCheckable(true);
        item->setData(double(rate));
        connect(item, &QAction::triggered, this, [detail, rate] {
            if (const auto actions = detail(); actions && actions->setRate)
                actions->setRate(rate);
        });
        speed.items << item;
    }
    call.entries.push_back(speed);
    channels_ = new QActionGroup(this);
    channels_->setExclusive(true);
    Entry hear{nullptr, L10n::text("Hear"), {}};
    for (PlaybackChannel channel : allPlaybackChannels) {
        auto* item = new QAction(channels_);
        item->setCheckable(true);
        item->setData(int(channel));
        connect(item, &QAction::triggered, this, [detail, channel] {
            if (const auto actions = detail(); actions && actions->setChannel)
                actions->setChannel(channel);
        });
        hear.items << item;
    }
    call.entries.push_back(hear);
    menus_.push_back(std::move(call));

    Menu help{L10n::text("Help"), {}};
    add(help, "Corvane Help", {}, [this] { openReadme(); });
    add(
        help, "Keyboard Shortcuts", QKeySequence(Qt::CTRL | Qt::Key_Question), [this] { showShortcuts(); },
        WindowCommand::keyboardShortcuts);
    separator(help);
    // Through the one gate for leaving the application, so a QA instance opens no browser.
    add(help, "Privacy Policy", {}, [this] { host_.openExternally(LegalPages::privacyPolicy()); });
    add(help, "Terms of Service", {}, [this] { host_.openExternally(LegalPages::termsOfService()); });
    menus_.push_back(std::move(help));
}

void MainMenuCommands::refresh() {
    const auto detail = targets_.detail();
    const auto windowActions = targets_.window();
    const auto window = windowActions ? std::optional(windowActions->state) : std::nullopt;
    const auto detailState = detail ? std::optional(detail->state) : std::nullopt;
    for (const auto& [item, command] : dependent_)
        item->setEnabled(isEnabled(command, window, detailState));

    QUndoStack* stack = windowActions ? windowActions->undoStack.data() : nullptr;
    watchUndoStack(stack);
    const bool canUndo = stack && stack->canUndo();
    const bool canRedo = stack && stack->canRedo();
    undo_->setEnabled(canUndo);
    undo_->setText(canUndo ? L10n::filled("Undo %@", {stack->undoText()}) : L10n::text("Undo"));
    redo_->setEnabled(canRedo);
    redo_->setText(canRedo ? L10n::filled("Redo %@", {stack->redoText()}) : L10n::text("Redo"));
    sidebar_->setEnabled(windowActions.has_value());
    sidebar_->setText(
        L10n::text(windowActions && !windowActions->sidebarShown ? "Show Sidebar" : "Hide Sidebar"));

    const bool recording = host_.isRecording && host_.isRecording();
    quit_->setText(L10n::text(recording ? stopAndQuitTitle : quitTitle));
    stopRecording_->setEnabled(recording);
    if (checkForUpdates_)
        checkForUpdates_->setEnabled(host_.canCheckForUpdates && host_.canCheckForUpdates());

    const bool hasAudio = isEnabled(WindowCommand::playbackSpeed, window, detailState);
    const float rate = detail && detail->rate ? detail->rate() : 1.0F;
    for (QAction* item : rates_->actions()) {
        item->setEnabled(hasAudio);
        item->setChecked(qFuzzyCompare(float(item->data().toDouble()), rate));
    }
    const PlaybackChannel channel = detail && detail->channel ? detail->channel() : PlaybackChannel::both;
    const QString source = detail ? detail->sourceName : L10n::text("Call");
    for (QAction* item : channels_->actions()) {
        const auto itemChannel = PlaybackChannel(item->data().toInt());
        item->setText(OutsideText::forMenu(title(itemChannel, source)));
        item->setEnabled(isEnabled(WindowCommand::hear, window, detailState));
        item->setChecked(itemChannel == channel);
    }
}

void MainMenuCommands::watchUndoStack(QUndoStack* stack) {
    if (stack == watchedUndo_.data())
        return;
    disconnect(undoChanged_);
    watchedUndo_ = stack;
    if (stack)
        undoChanged_ = connect(stack, &QUndoStack::indexChanged, this, &MainMenuCommands::refresh);
}

void MainMenuCommands::onWindowOrRequest(std::function<void()> CallWindowActions::*action,
                                         WindowRequest::Kind kind) {
    if (const auto actions = targets_.window()) {
        if ((*actions).*action)
            ((*actions).*action)();
        return;
    }
    host_.request(std::move(kind));
}

void MainMenuCommands::importAudio() {
    onWindowOrRequest(&CallWindowActions::importAudio, WindowRequest::ImportAudio{});
}

void MainMenuCommands::showShortcuts() {
    onWindowOrRequest(&CallWindowActions::showShortcuts, WindowRequest::KeyboardShortcuts{});
}

void MainMenuCommands::find() {
    const auto detail = targets_.detail();
    if (detail && detail->state.transcriptShowing) {
        if (detail->findInTranscript)
            detail->findInTranscript();
        return;
    }
    if (const auto window = targets_.window(); window && window->searchCalls)
        window->searchCalls(detail ? std::optional(SearchScope::notes) : std::nullopt);
}

void MainMenuCommands::openReadme() {
    const QString path = host_.readmePath ? host_.readmePath() : QString();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        Log::error(QStringLiteral("the README is missing from the app bundle"));
        return;
    }
    host_.openExternally(QUrl::fromLocalFile(path));
}

} // namespace corvane
