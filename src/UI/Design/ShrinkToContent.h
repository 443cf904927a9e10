#pragma once

#include "UI/Design/SingleItemLayout.h"

#include <QSizeF>

#include <optional>

namespace corvane {

// Keeps its one child no taller than its natural height while taking the width it is given.
class ShrinkToContent : public SingleItemLayout {
    Q_OBJECT

public:
    explicit ShrinkToContent(QWidget* parent = nullptr);

    // The size reported for an offer (none: unspecified) and the child's ideal size.
    static QSizeF reportedSize(std::optional<double> offeredWidth, std::optional<double> offeredHeight,
                               QSizeF ideal);

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

protected:
    int placedHeight(int width, int height) const override;

private:
    int idealHeight(std::optional<int> width) const;
};

} // namespace corvane
