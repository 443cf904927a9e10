#include "Platform/Linux/X11GlobalHotKey.h"

#include "Platform/Linux/X11Desktop.h"

#include <QByteArray>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace corvane {

namespace {
constexpr std::uint32_t numLockKeysym = 0xff7f; // XK_Num_Lock
constexpr int badImplementation = 17;

template <typename T> struct Freed {
    T* pointer;
    ~Freed() { std::free(pointer); }
    T* operator->() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }
};
} // namespace

X11GlobalHotKey::X11GlobalHotKey(const QString& display, QObject* parent) : QObject(parent) {
    connection_ = connectToX11(display);
    if (!connection_)
        return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    notifier_ =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &X11GlobalHotKey::readEvents);
}

X11GlobalHotKey::~X11GlobalHotKey() {
    if (!connection_)
        return;
    notifier_.reset();
    release();
    xcb_disconnect(connection_);
}

std::optional<std::uint8_t> X11GlobalHotKey::keycodeFor(QChar key) const {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Freed<xcb_get_keyboard_mapping_reply_t> mapping{xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr)};
    if (!mapping)
        return std::nullopt;
    // Latin letters have their lower-case code point as keysym.
    const std::uint32_t wanted = key.toLower().unicode();
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.pointer);
    const int perKeycode = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code) {
        for (int column = 0; column < perKeycode && column < 2; ++column) {
            if (keysyms[code * perKeycode + column] == wanted)
                return static_cast<std::uint8_t>(setup->min_keycode + code);
        }
    }
    return std::nullopt;
}

std::uint16_t X11GlobalHotKey::numLockMask() const {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Freed<xcb_get_keyboard_mapping_reply_t> mapping{xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr)};
    Freed<xcb_get_modifier_mapping_reply_t> modifiers{
        xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr)};
    if (!mapping || !modifiers)
        return XCB_MOD_MASK_2; // where Num Lock lives on nearly every keyboard map
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.pointer);
    const int perKeycode = mapping->keysyms_per_keycode;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(modifiers.pointer);
    const int perModifier = modifiers->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const int code = codes[modifier * perModifier + i] - setup->min_keycode;
            if (code < 0 || code >= count)
                continue;
            for (int column = 0; column < perKeycode; ++column) {
                if (keysyms[code * perKeycode + column] == numLockKeysym)
                    return static_cast<std::uint16_t>(1u << modifier);
            }
        }
    }
    return XCB_MOD_MASK_2;
}

std::expected<void, HotKeyFailure> X11GlobalHotKey::grab(const HotKeyCombination& combination,
                                                         std::function<void()> onPress) {
    if (!connection_)
        return std::unexpected(HotKeyFailure{HotKeyFailure::Kind::unavailable, 1});
    release();
    const std::optional<std::uint8_t> keycode = keycodeFor(combination.key);
    if (!keycode)
        return std::unexpected(HotKeyFailure{HotKeyFailure::Kind::refused, badImplementation});

    std::uint16_t modifiers = 0;
    if (combination.control)
        modifiers |= XCB_MOD_MASK_CONTROL;
    if (combination.alt)
        modifiers |= XCB_MOD_MASK_1;
    if (combination.super)
        modifiers |= XCB_MOD_MASK_4;
    const std::uint16_t numLock = numLockMask();
    ignoredLocks_ = XCB_MOD_MASK_LOCK | numLock;

    const Grab wanted{*keycode, modifiers};
    std::vector<xcb_void_cookie_t> cookies;
    for (const std::uint16_t locks : {std::uint16_t(0), std::uint16_t(XCB_MOD_MASK_LOCK), numLock,
                                      std::uint16_t(XCB_MOD_MASK_LOCK | numLock)}) {
        cookies.push_back(xcb_grab_key_checked(connection_, 1, root_, modifiers | locks, *keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    int status = 0;
    for (const xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
            if (status == 0)
                status = error->error_code;
            std::free(error);
        }
    }
    if (status != 0) {
        // Give back the lock states that did succeed: half a grab would only confuse.
        ungrab(wanted);
        return std::unexpected(HotKeyFailure{HotKeyFailure::Kind::refused, status});
    }
    grabbed_ = wanted;
    onPress_ = std::move(onPress);
    // The checks above may have read events into the connection's queue without the socket
    // signalling them.
    QMetaObject::invokeMethod(this, &X11GlobalHotKey::readEvents, Qt::QueuedConnection);
    return {};
}

void X11GlobalHotKey::ungrab(const Grab& grab) {
    const std::uint16_t numLock = ignoredLocks_ & ~XCB_MOD_MASK_LOCK;
    for (const std::uint16_t locks : {std::uint16_t(0), std::uint16_t(XCB_MOD_MASK_LOCK), numLock,
                                      std::uint16_t(XCB_MOD_MASK_LOCK | numLock)})
        xcb_ungrab_key(connection_, grab.keycode, root_, grab.modifiers | locks);
    xcb_flush(connection_);
}

void X11GlobalHotKey::release() {
    if (!connection_ || !grabbed_)
        return;
    ungrab(*grabbed_);
    grabbed_.reset();
    onPress_ = {};
}

void X11GlobalHotKey::readEvents() {
    if (!connection_)
        return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS && grabbed_) {
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
            const std::uint16_t state = press->state & ~ignoredLocks_ & 0xff;
            if (press->detail == grabbed_->keycode && state == grabbed_->modifiers && onPress_) {
                // The action runs as a task of its own, never inside our reading of the queue.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (onPress_)
                            onPress_();
                    },
                    Qt::QueuedConnection);
            }
        }
        std::free(event);
    }
    if (xcb_connection_has_error(connection_))
        notifier_->setEnabled(false);
}

} // namespace corvane
