#include "Platform/ScreenReaderStatus.h"

#include "Platform/Linux/AtspiScreenReaderStatus.h"

namespace corvane {

std::unique_ptr<ScreenReaderStatus> ScreenReaderStatus::session() {
    return std::make_unique<AtspiScreenReaderStatus>();
}

} // namespace corvane
