#pragma once

#include "Support/Foundation/Clock.h"
#include "Support/Foundation/TimerScheduler.h"
#include "UI/Design/NumericTextTransition.h"

#include <QWidget>

#include <memory>

namespace corvane {

// The running time of a recording since its start, in clock digits, advanced once a second from
// the moment it is built (on the injected clock and scheduler); its changed digits roll.
class RecordingClock : public QWidget {
    Q_OBJECT

public:
    RecordingClock(Date since, const Clock& clock, TimerScheduler& timers, QWidget* parent = nullptr);

    static QString text(Date since, Date now);
    QString text() const { return text_; }
    void setSince(Date since);

    QSize sizeHint() const override;

signals:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tick();

    Date since_;
    const Clock& clock_;
    std::unique_ptr<Timer> ticker_;
    QString text_;
    NumericTextTransition roll_{this};
};

} // namespace corvane
