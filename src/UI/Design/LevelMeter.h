#pragma once

#include "UI/ViewModels/Design/LevelMeterModel.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace corvane {

namespace Design {
class ElidedLabel;
}

class SymbolImage;
class WindowVisibilityReader;

// The two lanes of a recording, microphone first: symbol, caption (wide), the meter drawing and
// the word its model gives. Holds the monitor's polling while it can be seen.
class LevelMeter : public QWidget {
    Q_OBJECT

public:
    LevelMeter(LevelMeterModel::Services services, LevelMeterModel::Form form, const QString& callLabel,
               const QString& appName, QWidget* parent = nullptr);
    ~LevelMeter() override;

    LevelMeterModel& model() { return model_; }
    // A lane's row: one accessible element.
    QWidget* row(Lane lane) const { return lane == Lane::you ? you_.row : call_.row; }
    QString word(Lane lane) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Row {
        QWidget* row = nullptr;
        SymbolImage* symbol = nullptr;
        Design::ElidedLabel* caption = nullptr;
        QWidget* canvas = nullptr;
        QLabel* word = nullptr;
        std::optional<LevelMeterModel::LaneView> shown; // what the row's words last showed
        std::optional<LevelMeterModel::WordsKey> key;   // what they were made from
        std::optional<bool> drawn;
    };
    Row build(Lane lane);
    void refresh();
    void restyle();

    LevelMeterModel model_;
    Row you_;
    Row call_;
    WindowVisibilityReader* visibility_ = nullptr;
};

} // namespace corvane
