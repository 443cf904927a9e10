#pragma once

#include "Store/SearchScope.h"
#include "Support/QA/DetailTab.h"

#include <QString>

#include <optional>
#include <variant>

namespace corvane {

// Something only the Calls window can do, queued on the model until that window carries it out.
struct WindowRequest {
    struct SearchCalls {
        std::optional<SearchScope> scope;
        std::optional<QString> query; // absent is not the same as empty
        bool operator==(const SearchCalls&) const = default;
    };
    struct ShowTab {
        DetailTab tab = DetailTab::summary;
        bool operator==(const ShowTab&) const = default;
    };
    struct ImportAudio {
        bool operator==(const ImportAudio&) const = default;
    };
    struct KeyboardShortcuts {
        bool operator==(const KeyboardShortcuts&) const = default;
    };
    struct FindInTranscript {
        bool operator==(const FindInTranscript&) const = default;
    };
    struct PreviewCopiedNotice {
        bool operator==(const PreviewCopiedNotice&) const = default;
    };
    struct PreviewUndoNotice {
        bool operator==(const PreviewUndoNotice&) const = default;
    };
    using Kind = std::variant<SearchCalls, ShowTab, ImportAudio, KeyboardShortcuts, FindInTranscript,
                              PreviewCopiedNotice, PreviewUndoNotice>;

    Kind kind;
    qint64 serial = 0;

    bool operator==(const WindowRequest&) const = default;
};

} // namespace corvane
