#pragma once

#include "AppModel/Surfaces.h"

#include <functional>

namespace corvane {

class AppPreferences;
class NoticePanelController;

// Turns the model's toasts into notices of the notice panel.
class ToastPanelController : public ToastPanel {
public:
    // screenReaderRunning: whether a screen reader runs now; empty: none.
    ToastPanelController(NoticePanelController& notices, AppPreferences& preferences,
                         std::function<bool()> screenReaderRunning = {});

    void show(const QString& title, const QString& body, Kind kind,
              std::optional<NoticeAction> action) override;

    // Seconds a toast shows: 0 (stays) for failures and a time-out of 0 or less; at least 20
    // while a screen reader runs.
    static double duration(Kind kind, double noticeTimeout, bool screenReaderRunning);

private:
    NoticePanelController& notices_;
    AppPreferences& preferences_;
    std::function<bool()> screenReaderRunning_;
};

} // namespace corvane
