#include "UI/ViewModels/Notices/ToastPanelController.h"

#include "Support/App/AppPreferences.h"
#include "UI/ViewModels/Notices/NoticePanelController.h"

#include <algorithm>

namespace corvane {

ToastPanelController::ToastPanelController(NoticePanelController& notices, AppPreferences& preferences,
                                           std::function<bool()> screenReaderRunning)
    : notices_(notices), preferences_(preferences), screenReaderRunning_(std::move(screenReaderRunning)) {}

double ToastPanelController::duration(Kind kind, double noticeTimeout, bool screenReaderRunning) {
    if (kind == Kind::failure || !(noticeTimeout > 0))
        return 0;
    return screenReaderRunning ? std::max(noticeTimeout, 20.0) : noticeTimeout;
}

void ToastPanelController::show(const QString& title, const QString& body, Kind kind,
                                std::optional<NoticeAction> action) {
    Notice notice;
    notice.kind = kind == Kind::success   ? Notice::Kind::success
                  : kind == Kind::failure ? Notice::Kind::failure
                                          : Notice::Kind::status;
    notice.title = title;
    notice.message = body;
    notice.duration =
        duration(kind, preferences_.noticeTimeout(), screenReaderRunning_ && screenReaderRunning_());
    if (action) {
        notice.actionLabel = action->label;
        notice.action = std::move(action->run);
    }
    notice.leadingImage = notices_.leadingImage(notice.kind, std::nullopt);
    notices_.enqueue(std::move(notice));
}

} // namespace corvane
