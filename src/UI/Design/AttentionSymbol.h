#pragma once

#include "UI/Design/SymbolRole.h"
#include "UI/Design/TextWeight.h"

#include <QWidget>

#include <optional>

namespace corvane {

// The mark of everything that needs the user: the warning triangle in Design::Palette::attention
// with its exclamation mark in the primary colour, in light and dark alike. With a role it takes
// the role's size at the text scale; without, its (inherited) font's pixel size. Decorative:
// hidden from accessibility.
class AttentionSymbol : public QWidget {
    Q_OBJECT

public:
    explicit AttentionSymbol(std::optional<SymbolRole> role = std::nullopt,
                             TextWeight weight = TextWeight::regular, QWidget* parent = nullptr);

    std::optional<SymbolRole> role() const { return role_; }
    TextWeight weight() const { return weight_; }
    double side() const;

    // The two colours on a palette.
    static QColor markColor(const QPalette& palette);
    static QColor triangleColor(const QPalette& palette);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::optional<SymbolRole> role_;
    TextWeight weight_;
    // The side the layouts were last told: built apart and moved under a root of another scale,
    // the image asks for its new size when it is shown there.
    mutable int hinted_ = -1;
};

} // namespace corvane
