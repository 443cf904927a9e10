#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QAbstractButton;

namespace corvane {

class AccessibilityAccess;
class SymbolImage;

// Whether Corvane may read huddle speakers from the accessibility bus, and the way to allow it:
// the status symbol, the title, the explanation that fits the state (with the link to the
// settings while access is off) and "Allow Access…" while it is off.
class SpeakerNamesRow : public QWidget {
    Q_OBJECT
public:
    // access: none shows the untrusted form.
    explicit SpeakerNamesRow(AccessibilityAccess* access, QWidget* parent = nullptr);

    // Asks the bus again (on show and on activation).
    void refresh();

    QLabel* trustedNote() const { return trusted_; }
    QLabel* untrustedNote() const { return untrusted_; }
    SymbolImage* statusSymbol() const { return symbol_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void update();

    QPointer<AccessibilityAccess> access_;
    SymbolImage* symbol_ = nullptr;
    QLabel* trusted_ = nullptr;
    QLabel* untrusted_ = nullptr;
    QAbstractButton* openSettings_ = nullptr;
    QAbstractButton* allow_ = nullptr;
};

} // namespace corvane
