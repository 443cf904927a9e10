#pragma once

#include "AppModel.h"

#include <QObject>
#include <QString>

#include <functional>

namespace corvane {

// What the health line says about a pill row, and the one button that leads to the fix.
class HealthLineModel : public QObject {
    Q_OBJECT

public:
    enum class Wording { shortLine, longLine, messageOnly };

    struct Actions {
        std::function<void()> openSetup;              // AppModel::open(AppWindow::setup)
        std::function<void()> openMicrophoneSettings; // SystemSettings::open(SettingsPane::microphone)
    };

    HealthLineModel(PillRow row, Actions actions, QObject* parent = nullptr);

    // Where every health line leads: the setup window of this model, or the desktop's microphone
    // settings. Safe to keep after the model has gone (then opening setup does nothing).
    static Actions actionsOver(AppModel& model);

    static QString shortMessage(const PillRow& row);
    static QString longMessage(const PillRow& row);
    static bool opensMicrophoneSettings(const PillRow& row);
    static QString actionTitle(const PillRow& row);

    const PillRow& row() const { return row_; }
    void setRow(PillRow row);
    QString shortMessage() const { return shortMessage(row_); }
    QString longMessage() const { return longMessage(row_); }
    QString actionTitle() const { return actionTitle(row_); }
    void trigger() const;

signals:
    void changed();

private:
    PillRow row_;
    Actions actions_;
};

} // namespace corvane
