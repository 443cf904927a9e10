#pragma once

#include "Support/Foundation/Clock.h"
#include "Support/Foundation/TimerScheduler.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace corvane {

class AppPreferences;
class LevelMonitor;
class ScreenReaderStatus;
class TransientNoticeController;

// One window, "Corvane shared views", of every shared view in its fixture states, for a person
// (corvane-devtool views), the screen-reader tests and the pictures of the view tests. Buttons
// print what they would do.
class SharedViewsGallery : public QWidget {
    Q_OBJECT

public:
    struct Services {
        Clock& clock;
        TimerScheduler& timers;
        const AppPreferences& preferences;
        const ScreenReaderStatus* screenReader = nullptr;
        std::function<void(const QString&)> print;
    };

    explicit SharedViewsGallery(Services services, QWidget* parent = nullptr);
    ~SharedViewsGallery() override;

    // Each view by a file-friendly name, for pictures.
    const QList<std::pair<QString, QWidget*>>& views() const { return views_; }

private:
    void addView(const QString& name, QWidget* view);
    void showNotice();

    Services services_;
    std::shared_ptr<LevelMonitor> monitor_;
    std::unique_ptr<TransientNoticeController> notices_;
    QList<std::pair<QString, QWidget*>> views_;
    QList<QObject*> models_;
};

} // namespace corvane
