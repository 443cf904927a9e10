#pragma once

#include "Platform/GlobalHotKey.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

struct xcb_connection_t;
class QSocketNotifier;

namespace corvane {

// A key grab on the X server's root window through a connection of its own. The combination is
// grabbed once with each state of Caps Lock and Num Lock, so that neither hides a press.
class X11GlobalHotKey : public QObject, public GlobalHotKey {
    Q_OBJECT

public:
    // display: an X display name; empty takes $DISPLAY.
    explicit X11GlobalHotKey(const QString& display = {}, QObject* parent = nullptr);
    ~X11GlobalHotKey() override;

    bool isConnected() const { return connection_ != nullptr; }

    std::expected<void, HotKeyFailure> grab(const HotKeyCombination& combination,
                                            std::function<void()> onPress) override;
    void release() override;

private:
    struct Grab {
        std::uint8_t keycode = 0;
        std::uint16_t modifiers = 0;
    };

    std::optional<std::uint8_t> keycodeFor(QChar key) const;
    std::uint16_t numLockMask() const;
    void ungrab(const Grab& grab);
    void readEvents();

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::optional<Grab> grabbed_;
    std::uint16_t ignoredLocks_ = 0;
    std::function<void()> onPress_;
};

} // namespace corvane
