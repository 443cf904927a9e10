#pragma once

#include <QPushButton>

namespace corvane {

// Qt's push button at the metrics of its control size and text scale: bordered, or prominent
// (filled with the tint). A destructive one draws its label in the live colour.
class ScaledSystemButton : public QPushButton {
    Q_OBJECT

public:
    enum class Kind { bordered, prominent };

    ScaledSystemButton(Kind kind, const QString& title, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    void setDestructive(bool destructive);
    bool isDestructive() const { return destructive_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    Kind kind_;
    bool destructive_ = false;
};

} // namespace corvane
