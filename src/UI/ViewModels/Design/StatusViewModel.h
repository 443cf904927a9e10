#pragma once

#include "Store/CallActivity.h"
#include "Store/CallModels.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace corvane {

// What a call's status badge shows: the word, whether it is emphasized, its symbol and tooltip.
class StatusViewModel : public QObject {
    Q_OBJECT

public:
    enum class Mark { none, recording, waiting, checkingOwnership, notFinished, spinner, attention };

    struct Badge {
        bool shown = true; // false for a settled, done call
        QString word;
        bool emphasized = false;
        Mark mark = Mark::none;
        QString tooltip;
        bool operator==(const Badge&) const = default;
    };

    // The symbol image of a mark drawn from the icon set: its name, and whether it takes the live
    // tone (else the text's own colour). None for no mark, the spinner and the attention mark.
    struct MarkSymbol {
        const char* name;
        bool live;
    };
    static std::optional<MarkSymbol> symbolOf(Mark mark);

    explicit StatusViewModel(QObject* parent = nullptr);

    // The activity's label, else the live stage through the string table, else the status's label.
    static QString word(CallStatus status, const CallActivity& activity, const std::optional<QString>& stage);
    static Badge badge(CallStatus status, const CallActivity& activity, const std::optional<QString>& stage);

    void set(CallStatus status, CallActivity activity, std::optional<QString> stage);
    const Badge& current() const { return badge_; }

signals:
    void changed(const StatusViewModel::Badge& from, const StatusViewModel::Badge& to);

private:
    Badge badge_;
};

} // namespace corvane

Q_DECLARE_METATYPE(corvane::StatusViewModel::Badge)
