#include "Pipeline/PipelineOutcome.h"

namespace corvane {

PipelineOutcome PipelineOutcome::fromExitStatus(int status, std::optional<QString> lastMessage) {
    switch (status) {
    case 0:
        return succeeded();
    case 75:
        return handledByAnotherProcess();
    case 78:
        return waiting();
    case 130:
    case 143:
        return interrupted();
    default:
        return failed(std::move(lastMessage));
    }
}

} // namespace corvane
