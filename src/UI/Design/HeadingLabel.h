#pragma once

#include <QLabel>

namespace corvane {

// A label of a class of our own, so that the design system's accessibility factory (which Qt
// consults only for classes it does not know) can report it with the heading role.
class HeadingLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;
};

} // namespace corvane
