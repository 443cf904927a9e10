#pragma once

#include "Platform/DisplayList.h"
#include "Platform/FrontmostApplication.h"
#include "Support/Foundation/Date.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QEvent;
class QWindow;

namespace corvane {

class Clock;
class Timer;
class TimerScheduler;

// QA mode's side on the desktop: the one display a test instance keeps its windows and panels on,
// each window centred there once and put back when it moves by itself, the announcement, and the
// focus sentinel that logs every activation and hands the focus back to the owner's application
// when nobody asked for it. Does nothing outside QA mode. Main thread only.
class QAModeWindows : public QObject {
    Q_OBJECT

public:
    struct Services {
        DisplayList* displays = nullptr;           // required
        FrontmostApplication* frontmost = nullptr; // null: no owner is ever seen
        TimerScheduler* timers = nullptr;          // required for the owner poll
        Clock* clock = nullptr;                    // required: how old the last input is
        qint64 ownPid = 0;
        std::function<bool()> applicationIsActive;
        // The focused window's title; absent with no focused window.
        std::function<std::optional<QString>()> keyWindowTitle;
        bool qaMode = false;
        bool testVariablesAreSet = false;
        QString defaultHome;
        QString wantedScreen; // CORVANE_TEST_SCREEN
        QString windowSize;   // CORVANE_TEST_WINDOW_SIZE
    };

    explicit QAModeWindows(Services services, QObject* parent = nullptr);
    ~QAModeWindows() override;

    // The QA display, chosen on first use and kept; none outside QA mode or without displays.
    const std::optional<Display>& screen();
    const std::optional<QSizeF>& requestedSize() const { return requestedSize_; }

    // Centres a window once in its life on the QA display and holds it there.
    void place(QWindow* window);
    bool hasPlaced(const QWindow* window) const;

    // Logs what this instance refrains from and starts the focus sentinel.
    void announce();
    // Notes the owner's application now and every second from now on.
    void rememberOwnersApplication();
    const std::optional<FrontmostWindow>& ownersApplication() const { return owner_; }

    // The application became active (or the in-process drill says so).
    void didBecomeActive();

    // The name the sentinel gives an input event: mouse buttons and keys, down and up; none else.
    static std::optional<QString> inputEventName(const QEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Placed {
        QPointer<QWindow> window;
        QRect frame;
        bool checkQueued = false;
    };

    Placed* find(const QWindow* window);
    void center(QWindow* window);
    void checkMove(QWindow* window);
    void report(const QString& how, bool causedByInput);
    void handFocusBack();
    void noteOwnersApplication();
    bool applicationIsActive() const;

    Services services_;
    std::optional<QSizeF> requestedSize_;
    bool screenChosen_ = false;
    std::optional<Display> screen_;
    std::vector<Placed> placed_;
    bool placing_ = false;
    bool watching_ = false;
    std::optional<FrontmostWindow> owner_;
    std::unique_ptr<Timer> ownerPoll_;
    std::optional<QString> lastInput_;
    Date lastInputAt_{};
};

} // namespace corvane
