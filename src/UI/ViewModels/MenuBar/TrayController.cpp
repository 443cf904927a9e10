#include "UI/ViewModels/MenuBar/TrayController.h"

#include "Support/App/AppPreferences.h"
#include "Support/Foundation/L10n.h"

namespace corvane {

TrayController::TrayController(Host host, AppPreferences& preferences, QObject* parent)
    : QObject(parent), host_(std::move(host)), preferences_(preferences) {
    add("Show Calls", [this] { host_.open(AppWindow::calls); });
    stop_ = add("Stop Recording", [this] { host_.stopRecording(); });
    add("Settings…", [this] { host_.open(AppWindow::settings); });
    add("Run Setup Again…", [this] { host_.open(AppWindow::setup); });
    auto* divider = new QAction(this);
    divider->setSeparator(true);
    menu_ << divider;
    quit_ = add("Quit Corvane", [this] { host_.quit(); });
    inserted_ = isInserted();
    connect(&preferences_, &AppPreferences::changed, this, [this] {
        const bool now = isInserted();
        if (now == inserted_)
            return;
        inserted_ = now;
        emit insertedChanged();
    });
    refresh();
}

QAction* TrayController::add(const char* title, std::function<void()> run) {
    auto* item = new QAction(L10n::text(title), this);
    connect(item, &QAction::triggered, this, [run = std::move(run)] { run(); });
    menu_ << item;
    return item;
}

bool TrayController::isInserted() const {
    return preferences_.showMenuBar() || preferences_.setupCompletedVersion() <= 0;
}

void TrayController::setInserted(bool inserted) {
    if (preferences_.setupCompletedVersion() >= 1)
        preferences_.setShowMenuBar(inserted);
}

void TrayController::activated() {
    if (host_.panel)
        host_.panel->togglePanel();
    else
        host_.open(AppWindow::calls);
}

void TrayController::refresh() {
    const bool recording = host_.isRecording && host_.isRecording();
    stop_->setEnabled(recording);
    quit_->setText(L10n::text(recording ? "Stop Recording and Quit" : "Quit Corvane"));
}

} // namespace corvane
