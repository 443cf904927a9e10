#pragma once

#include "Store/ActionState.h"
#include "Store/CallSummary.h"
#include "UI/Design/TextScale.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace corvane {

// What the call detail hands the summary tab. The checklist is the detail's own section: it
// comes in as a factory, made with the summary's items, and the view only places it.
struct SummaryViewInputs {
    CallSummary summary;
    QString ownerName;
    std::optional<QString> disclosure;
    bool sectionsVisible = true;
    std::function<void()> processAgain;
    bool canProcess = true;
    TextScale scale = TextScale::standard;
    std::function<QWidget*(QWidget* parent)> actionItems;
};

} // namespace corvane
