#pragma once

#include <QColor>

namespace corvane::Design {

// Contrast as WCAG 2.1 measures it: text needs 4.5:1 against what is behind it, the edges and
// marks that make a control out 3:1.
inline constexpr double textContrast = 4.5;
inline constexpr double edgeContrast = 3.0;

// A colour laid over another: what the eye sees of a translucent colour.
QColor over(const QColor& top, const QColor& below);
double relativeLuminance(const QColor& color);
// Of a colour (translucent ones over the background) against an opaque background: 1 to 21.
double contrastRatio(const QColor& color, const QColor& background);

// The colour itself where it reaches the ratio against the background, else moved towards white
// (a colour lighter than the background) or black (a darker one) only as far as it must: a
// palette's grey or a translucent level of its text stays as light as it may be and still read.
// Where that side cannot reach the ratio, the lightest or darkest colour of the other side that
// does.
QColor readable(const QColor& color, const QColor& background, double ratio = textContrast);

} // namespace corvane::Design
