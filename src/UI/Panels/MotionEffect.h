#pragma once

#include <QGraphicsOpacityEffect>
#include <QPixmap>
#include <QPointF>

#include <optional>

namespace corvane {

// How a content looks during a transition: its opacity, its offset from where the layout put it
// (positive y is down) and its scale about a point of it (its centre unless told otherwise).
struct TransitionLook {
    double opacity = 1;
    QPointF offset;
    double scale = 1;
    bool operator==(const TransitionLook&) const = default;

    bool isIdentity() const { return *this == TransitionLook{}; }
    // t of the way from a to b (a spring's t may overshoot 1; the opacity stays within 0…1).
    static TransitionLook between(const TransitionLook& a, const TransitionLook& b, double t);
    // One look laid over another: opacities and scales multiply, offsets add.
    TransitionLook over(const TransitionLook& other) const;
};

// Draws a widget with a look, without touching its geometry, so that layouts keep their places
// while their contents move: what moves is a picture of the widget, and only the widget's own
// area (and where its picture goes) is repainted. Each part of an animation writes its own layer
// (the transition, a bounce, a symbol replacement); the effect draws them combined. A replaced
// content may leave a picture of itself, drawn under the widget with a look of its own.
// An opacity effect, so that code that only fades reads it as one. Main thread only.
class MotionEffect : public QGraphicsOpacityEffect {
    Q_OBJECT

public:
    enum class Layer { transition, bounce, replacement };

    explicit MotionEffect(QObject* parent = nullptr);

    // The widget's effect, made (replacing another) when it has none of this kind.
    static MotionEffect* of(QWidget* widget);
    // The widget's effect when it has one.
    static MotionEffect* find(const QWidget* widget);

    TransitionLook look(Layer layer) const;
    void setLook(Layer layer, const TransitionLook& look);
    // All layers combined.
    TransitionLook combined() const;

    // The picture the replaced content left, drawn under the widget with its look, centred on the
    // widget or with its top left at a point of it; a null picture clears it.
    void setLeaving(const QPixmap& picture, const TransitionLook& look = {},
                    std::optional<QPointF> topLeft = std::nullopt);
    void setLeavingLook(const TransitionLook& look);
    bool hasLeaving() const { return !leaving_.isNull(); }
    TransitionLook leavingLook() const { return leavingLook_; }

    // The point scales are about, in the widget's coordinates; none: its centre.
    void setAnchor(std::optional<QPointF> anchor);

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;

private:
    void changed();
    QRectF placed(const QRectF& rect, const TransitionLook& look) const;
    QRectF leavingRect(const QRectF& source) const;

    TransitionLook layers_[3];
    QPixmap leaving_;
    TransitionLook leavingLook_;
    std::optional<QPointF> leavingAt_;
    std::optional<QPointF> anchor_;
};

} // namespace corvane
