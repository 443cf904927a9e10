#include "Support/QA/QAHooks.h"

#include <mutex>

namespace corvane::QAHooks {

namespace {
std::mutex withheldMutex;
std::optional<QString> withheld;
} // namespace

std::optional<QString> withheldSummaryCallID() {
    std::lock_guard lock(withheldMutex);
    return withheld;
}

void setWithheldSummaryCallID(std::optional<QString> id) {
    std::lock_guard lock(withheldMutex);
    withheld = std::move(id);
}

} // namespace corvane::QAHooks
