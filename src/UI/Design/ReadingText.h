#pragma once

#include "UI/Design/TextRole.h"
#include "UI/Design/TextScale.h"

class QTextDocument;

namespace corvane::Design {

// Lays out multi-line reading text (readingLede, readingBody) with its role's line spacing as
// extra leading between lines; QLabel cannot. Every other role gets no extra leading, so a role
// inside a reading paragraph never inherits the paragraph's spacing.
void applyLineSpacing(QTextDocument& document, TextRole role, TextScale scale);

} // namespace corvane::Design
