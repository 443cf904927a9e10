#pragma once

#include <QChar>
#include <QString>

#include <expected>
#include <functional>
#include <memory>

namespace corvane {

// One key with its modifiers, as the desktop names them: Alt stands where a Mac has Option, Super
// where it has Command.
struct HotKeyCombination {
    QChar key; // a Latin letter
    bool control = false;
    bool alt = false;
    bool super = false;

    bool operator==(const HotKeyCombination&) const = default;
};

struct HotKeyFailure {
    enum class Kind {
        unavailable, // the desktop offers no system-wide grab (Wayland, no display)
        refused,     // the grab was refused, usually because another program holds the combination
    };
    Kind kind = Kind::refused;
    int status = 0; // the system's error code, non-zero
    bool operator==(const HotKeyFailure&) const = default;
};

// A system-wide keyboard shortcut: one combination at a time. Main thread only.
class GlobalHotKey {
public:
    virtual ~GlobalHotKey() = default;

    // Grabs the combination, giving up an earlier one first. onPress runs on the main thread, as a
    // task of its own, once per press.
    virtual std::expected<void, HotKeyFailure> grab(const HotKeyCombination& combination,
                                                    std::function<void()> onPress) = 0;
    // Gives the grabbed combination back; nothing happens without one.
    virtual void release() = 0;

    // The X11 grab on an X11 session; a backend that is always unavailable elsewhere.
    static std::unique_ptr<GlobalHotKey> system();
};

} // namespace corvane
