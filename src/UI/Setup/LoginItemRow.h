#pragma once

#include <QWidget>

class QBoxLayout;
class QCheckBox;
class QLabel;

namespace corvane {

class LoginItemRowModel;

// "Open Corvane at login", the line that waits for approval with its link, and the last failure.
class LoginItemRow : public QWidget {
    Q_OBJECT

public:
    explicit LoginItemRow(LoginItemRowModel& model, QWidget* parent = nullptr);

    QCheckBox* toggle() const { return toggle_; }

protected:
    bool event(QEvent* event) override;

private:
    void update();
    void keepSizes();

    LoginItemRowModel& model_;
    QBoxLayout* layout_ = nullptr;
    QBoxLayout* approvalLine_ = nullptr;
    QCheckBox* toggle_ = nullptr;
    QWidget* approval_ = nullptr;
    QLabel* failure_ = nullptr;
};

} // namespace corvane
