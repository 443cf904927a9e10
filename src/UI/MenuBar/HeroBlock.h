#pragma once

#include "UI/ViewModels/Design/HealthLineModel.h"
#include "UI/ViewModels/Design/LevelMeterModel.h"
#include "UI/ViewModels/MenuBar/HeroContent.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace corvane {

class LevelMeter;
class TipStore;

namespace Design {
class ElidedLabel;
}

// One hero of the menu-bar panel: row one with the symbol, the title and the line under it, and
// the trailing control (at least 44 high at the scale); row two, exactly 24 high at the scale,
// with the meter, the stage or a button, kept when empty so that every hero is as tall. The title
// and line are one accessible element.
class HeroBlock : public QWidget {
    Q_OBJECT

public:
    struct Services {
        LevelMeterModel::Services meters;
        HealthLineModel::Actions health;
        std::function<void(HeroContent::Action)> run;
        // Where the first-recording tip is remembered; null: no tip.
        TipStore* tips = nullptr;
    };

    HeroBlock(const HeroContent& content, Services services, QWidget* parent = nullptr);

    // The same state's new texts (a clock, a line); a change of shape needs a new block.
    void update(const HeroContent& content);
    // Whether one block draws both: the same symbol, controls and rows.
    static bool sameShape(const HeroContent& a, const HeroContent& b);
    const HeroContent& content() const { return content_; }

    QLabel* title() const { return title_; }
    QLabel* line() const { return line_; }
    QAbstractButton* control() const { return control_; }
    QWidget* rowOne() const { return rowOne_; }
    QWidget* rowTwo() const { return rowTwo_; }
    QWidget* textColumn() const { return text_; }
    // The level meter of row two; null when the hero has none.
    LevelMeter* meter() const { return meter_; }

protected:
    bool event(QEvent* event) override;

private:
    double appliedFactor_ = 0;
    void build();
    void applyScale();
    void refreshAccessibleName();

    HeroContent content_;
    Services services_;
    HealthLineModel* health_ = nullptr;
    QWidget* rowOne_ = nullptr;
    QWidget* rowTwo_ = nullptr;
    QWidget* text_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* line_ = nullptr;
    Design::ElidedLabel* stage_ = nullptr;
    LevelMeter* meter_ = nullptr;
    QAbstractButton* control_ = nullptr;
};

} // namespace corvane
