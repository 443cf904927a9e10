#pragma once

#include <QString>

#include <optional>
#include <variant>

namespace corvane {

// A notice the application posts. Further kinds join the variant as they are needed.
struct NoticeEvent {
    // A call's notes are ready.
    struct NotesReady {
        QString title;
        int actionItemCount = 0;
        // Absent when unknown.
        std::optional<double> durationSeconds;
        bool operator==(const NotesReady&) const = default;
    };

    using Value = std::variant<NotesReady>;
    Value value;

    static NoticeEvent notesReady(QString title, int actionItemCount, std::optional<double> durationSeconds) {
        return {NotesReady{std::move(title), actionItemCount, durationSeconds}};
    }
    template <class T> const T* as() const { return std::get_if<T>(&value); }

    bool operator==(const NoticeEvent&) const = default;
};

} // namespace corvane
