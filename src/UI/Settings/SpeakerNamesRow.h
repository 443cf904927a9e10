#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace corvane {

class AccessibilityAccess;

// Whether Corvane may read huddle speakers from the accessibility bus, and the way to allow it.
class SpeakerNamesRow : public QWidget {
    Q_OBJECT
public:
    // access: none shows the untrusted form.
    explicit SpeakerNamesRow(AccessibilityAccess* access, QWidget* parent = nullptr);

    // Asks the bus again (on show and on activation).
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void update();

    QPointer<AccessibilityAccess> access_;
    QLabel* untrusted_ = nullptr;
    QPushButton* openSettings_ = nullptr;
    QPushButton* allow_ = nullptr;
};

} // namespace corvane
