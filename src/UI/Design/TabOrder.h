#pragma once

class QWidget;

namespace corvane::Design {

// Puts the Tab stops under the widget (and in its scroll areas) in the order its layouts place
// them (rows top to bottom, each row left to right), where the earliest of them stood. Qt keeps the order the
// widgets were made in, so rows rebuilt later would otherwise come after everything else.
void tabInLayoutOrder(QWidget* root);

} // namespace corvane::Design
