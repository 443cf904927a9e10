#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace corvane {

class Tip;

// What a tip view shows and does, for both of its forms (an inline card and a popover): the tip
// while it is due, one display counted the first time it comes on screen, gone for good when the
// user closes it. A tip already on screen stays until closed or until its view goes away.
class TipController : public QObject {
    Q_OBJECT

public:
    explicit TipController(Tip& tip, QObject* parent = nullptr);

    bool isVisible() const { return visible_; }
    QString title() const;
    std::optional<QString> message() const;
    // The accessible name of the close button.
    static QString closeLabel();

    // The view is on screen.
    void appeared();
    // The close button.
    void close();

signals:
    void changed();

private:
    Tip& tip_;
    bool visible_;
    bool counted_ = false;
};

} // namespace corvane
