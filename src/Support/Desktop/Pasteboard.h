#pragma once

#include "Platform/TextBoard.h"

#include <functional>

namespace corvane::Pasteboard {

// Puts the text on the clipboard, or in QA mode on a private board of this process (logged with
// the description, "the transcript" and the like).
void copy(const QString& text, const QString& describedAs);

// Puts the query on the find board; the returned action runs when the find bar closes. In QA mode
// it gives the earlier query back, so that the machine owner's search survives.
std::function<void()> putFindQuery(const QString& query);

// The desktop clipboard, installed by the interface layer; until then an in-process board.
TextBoard& generalBoard();
void setGeneralBoard(TextBoard* board);
// The find pasteboard: Linux desktops have no shared one, so it lives in this process.
TextBoard& findBoard();
// QA mode's board, made on first use and kept for the process.
TextBoard& privateBoard();

} // namespace corvane::Pasteboard
