#include "Support/Desktop/Pasteboard.h"

#include "Support/Desktop/ExternalOpener.h"
#include "Support/Foundation/Log.h"

#include <atomic>

namespace corvane::Pasteboard {

namespace {
std::atomic<TextBoard*> installedGeneral{nullptr};

TextBoard& inProcessGeneral() {
    static InProcessTextBoard board;
    return board;
}
} // namespace

void copy(const QString& text, const QString& describedAs) {
    const bool qa = ExternalOpener::qaModeIsActive();
    TextBoard& board = qa ? privateBoard() : generalBoard();
    board.setText(text);
    if (qa)
        Log::info(QStringLiteral("qa mode: copied ") + describedAs +
                  QStringLiteral(" to a private pasteboard"));
}

std::function<void()> putFindQuery(const QString& query) {
    TextBoard& board = findBoard();
    if (!ExternalOpener::qaModeIsActive()) {
        board.setText(query);
        return [] {};
    }
    const std::optional<QString> earlier = board.text();
    board.setText(query);
    return [earlier] {
        findBoard().setText(earlier);
        Log::info(QStringLiteral("qa mode: gave the find pasteboard back to the owner, ") +
                  QString::number(earlier ? earlier->size() : 0) +
                  QStringLiteral(" characters, so Find Next keeps its query everywhere else"));
    };
}

TextBoard& generalBoard() {
    TextBoard* board = installedGeneral.load();
    return board ? *board : inProcessGeneral();
}

void setGeneralBoard(TextBoard* board) {
    installedGeneral.store(board);
}

TextBoard& findBoard() {
    static InProcessTextBoard board;
    return board;
}

TextBoard& privateBoard() {
    static InProcessTextBoard board;
    return board;
}

} // namespace corvane::Pasteboard
