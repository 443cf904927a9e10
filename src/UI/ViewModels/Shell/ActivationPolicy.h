#pragma once

#include "Platform/FrontmostApplication.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWindow;

namespace corvane {

// Whether the application is a regular one (a window of its own is open) or an accessory living
// in the tray, and handing the focus back when its last window closes. Linux has no Dock: the
// policy is our own state, and the platform does nothing for it. Main thread only.
class ActivationPolicy : public QObject {
    Q_OBJECT

public:
    struct Environment {
        FrontmostApplication* frontmost = nullptr; // null: nobody is ever remembered
        qint64 ownPid = 0;
        std::function<bool()> applicationIsActive;
        std::function<bool()> qaMode;        // empty: ExternalOpener's reading of QA mode
        std::function<void(QWindow*)> place; // QA mode's placing; empty: none
    };

    explicit ActivationPolicy(Environment environment, QObject* parent = nullptr);

    // Becomes regular before a window opens, remembering who was in front. Nothing in QA mode.
    void prepare();
    // A main window came on screen; panels are not main windows and are ignored.
    void opened(QObject* window, const QString& title, bool isPanel, QWindow* handle = nullptr);
    // A main window closed (or went away).
    void closed(QObject* window);

    bool isRegular() const { return regular_; }
    int openCount() const { return int(windows_.size()); }
    const std::optional<FrontmostWindow>& previousApplication() const { return previous_; }

private:
    bool qaMode() const;

    Environment environment_;
    QHash<QObject*, QString> windows_; // open main windows and their titles
    std::optional<FrontmostWindow> previous_;
    bool regular_ = false;
};

} // namespace corvane
