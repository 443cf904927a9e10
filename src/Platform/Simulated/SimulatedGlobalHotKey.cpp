#include "Platform/Simulated/SimulatedGlobalHotKey.h"

namespace corvane {

std::expected<void, HotKeyFailure> SimulatedGlobalHotKey::grab(const HotKeyCombination& combination,
                                                               std::function<void()> onPress) {
    release();
    ++grabCount_;
    if (failure_)
        return std::unexpected(*failure_);
    grabbed_ = combination;
    onPress_ = std::move(onPress);
    return {};
}

void SimulatedGlobalHotKey::release() {
    if (!grabbed_)
        return;
    ++releaseCount_;
    grabbed_.reset();
    onPress_ = {};
}

void SimulatedGlobalHotKey::press() {
    if (!grabbed_)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (onPress_)
                onPress_();
        },
        Qt::QueuedConnection);
}

} // namespace corvane
