#pragma once

#include "UI/Design/Symbol.h"
#include "UI/Design/TextRole.h"
#include "UI/Design/TextWeight.h"

#include <QWidget>

#include <optional>

namespace corvane {

// A symbol drawn in a square: with a role, of the role's size at the text scale it sits under;
// without one, of its own (inherited) font's pixel size. The image's role decides, never the
// symbol's. Tinted by the symbol's tone; decorative, so hidden from accessibility. Our symbols
// have one stroke weight: weight is kept for the layout, and changes nothing visible.
class SymbolImage : public QWidget {
    Q_OBJECT

public:
    explicit SymbolImage(Symbol symbol, std::optional<SymbolRole> role = std::nullopt,
                         TextWeight weight = TextWeight::regular, QWidget* parent = nullptr);

    const Symbol& symbol() const { return symbol_; }
    void setSymbol(Symbol symbol);
    std::optional<SymbolRole> role() const { return role_; }
    void setRole(std::optional<SymbolRole> role);
    TextWeight weight() const { return weight_; }
    // The role of the text this image is a bullet for; none when it is no bullet.
    std::optional<TextRole> bulletedText() const { return bulletedText_; }
    void setBulletedText(std::optional<TextRole> role);

    // The side of the square, in device-independent pixels.
    double side() const;
    // How far the image's centre lies above the baseline of the text beside it: for a noteBullet
    // before bulleted text, half the x-height of that text's font (its role at the scale, with its
    // default weight), so the bullet sits amid the lowercase letters; otherwise half the side (the
    // image stands on the baseline). Rows that align bullets with text place it so.
    double centreAboveBaseline() const;
    // The colour it draws in now.
    QColor toneColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    Symbol symbol_;
    std::optional<SymbolRole> role_;
    TextWeight weight_;
    std::optional<TextRole> bulletedText_;
    // The side the layouts were last told: built apart and moved under a root of another scale,
    // the image asks for its new size when it is shown there.
    mutable int hinted_ = -1;
};

} // namespace corvane
