#pragma once

#include <QString>

#include <mutex>
#include <optional>

namespace corvane {

// A pasteboard holding one plain text. The desktop clipboard implements it in the interface layer
// (it needs the GUI); the find pasteboard and QA mode's private board are InProcessTextBoard.
class TextBoard {
public:
    virtual ~TextBoard() = default;
    virtual std::optional<QString> text() const = 0;
    // Clears the board and, with a text, puts it there.
    virtual void setText(const std::optional<QString>& text) = 0;
};

class InProcessTextBoard final : public TextBoard {
public:
    std::optional<QString> text() const override {
        std::lock_guard lock(mutex_);
        return text_;
    }
    void setText(const std::optional<QString>& text) override {
        std::lock_guard lock(mutex_);
        text_ = text;
    }

private:
    mutable std::mutex mutex_;
    std::optional<QString> text_;
};

} // namespace corvane
