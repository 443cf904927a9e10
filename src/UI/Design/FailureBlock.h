#pragma once

#include "UI/ViewModels/Design/FailureBlockModel.h"

#include "UI/Design/RescaledRebuild.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace corvane {

class RowOrColumnLayout;

// Shows one Failure: the severity's mark, title, explanation and detail, a download bar, the
// failure's buttons and the transcript link, as its model plans them. Announces a failed state
// the first time it comes on screen while the application is active.
class FailureBlock : public QWidget {
    Q_OBJECT

public:
    FailureBlock(Failure failure, std::optional<QString> detail, std::function<void()> transcriptAvailable,
                 FailureBlockModel::Perform perform, QWidget* parent = nullptr);

    FailureBlockModel& model() { return model_; }
    QLabel* titleLabel() const { return title_; }
    QProgressBar* progressBar() const { return bar_; }
    QList<QAbstractButton*> buttons() const { return buttons_; }
    RowOrColumnLayout* buttonLayout() const { return buttonLayout_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    // A new download fraction moves the bar; anything else the block shows builds it again.
    void follow();
    void rebuild();
    void showProgress(std::optional<double> progress);

    RescaledRebuild rescale_{this, [this] { rebuild(); }};

    FailureBlockModel model_;
    QVBoxLayout* stack_;
    QWidget* mark_ = nullptr;
    QLabel* title_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QList<QWidget*> parts_;
    QList<QAbstractButton*> buttons_;
    RowOrColumnLayout* buttonLayout_ = nullptr;
    // The plan the widgets were built from.
    FailureBlockModel::Plan built_;
};

} // namespace corvane
