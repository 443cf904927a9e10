#pragma once

#include "Platform/GlobalHotKey.h"

#include <QObject>

#include <optional>

namespace corvane {

// A hot key that tests press; it can refuse grabs or be unavailable like a Wayland desktop.
class SimulatedGlobalHotKey : public QObject, public GlobalHotKey {
    Q_OBJECT

public:
    using QObject::QObject;

    std::expected<void, HotKeyFailure> grab(const HotKeyCombination& combination,
                                            std::function<void()> onPress) override;
    void release() override;

    // Later grabs fail with this.
    void setFailure(std::optional<HotKeyFailure> failure) { failure_ = failure; }
    // Presses the grabbed combination; the action runs on a later turn, like a real press.
    void press();

    const std::optional<HotKeyCombination>& grabbed() const { return grabbed_; }
    int grabCount() const { return grabCount_; }
    int releaseCount() const { return releaseCount_; }

private:
    std::optional<HotKeyFailure> failure_;
    std::optional<HotKeyCombination> grabbed_;
    std::function<void()> onPress_;
    int grabCount_ = 0;
    int releaseCount_ = 0;
};

} // namespace corvane
