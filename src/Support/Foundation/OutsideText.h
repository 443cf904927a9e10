#pragma once

#include <QString>

namespace corvane::OutsideText {

// Text from outside (a call folder, the tool, a link, another program) placed inside a line of our
// own: wrapped in a direction isolate (U+2068 … U+2069) when it has right-to-left letters or
// directional controls, so that an unclosed override reverses only itself, never the rest of the
// line (its own isolates are balanced first). Text without either comes back as it is.
QString isolated(const QString& text);

// The text without explicit directional controls (embeddings, overrides, isolates), for names
// taken in from a link, which have no use for them.
QString withoutDirectionControls(const QString& text);

// At most `limit` characters of the text, cut with "…" (never inside a surrogate pair): what a
// view lays out of a text that may go on and on.
QString shortened(const QString& text, qsizetype limit);

// The text as a menu item's or a button's title shows it literally: "&" doubled, since a lone one
// marks a mnemonic.
QString forMenu(const QString& text);

} // namespace corvane::OutsideText
