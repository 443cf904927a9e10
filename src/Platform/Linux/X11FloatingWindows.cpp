#include "Platform/FloatingWindows.h"

#include <QByteArray>
#include <QHash>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace corvane {

namespace {
template <typename T> struct Freed {
    T* pointer;
    ~Freed() { std::free(pointer); }
    T* operator->() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }
};

constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
constexpr std::uint32_t netWmStateAdd = 1;
constexpr std::uint32_t inputHintFlag = 1; // InputHint of WM_HINTS
constexpr int wmHintsFields = 9;

class X11FloatingWindows : public FloatingWindows {
public:
    X11FloatingWindows(xcb_connection_t* connection, int screen)
        : connection_(connection), screenNumber_(screen) {
        auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screen && roots.rem > 1; ++i)
            xcb_screen_next(&roots);
        root_ = roots.data->root;
    }

    bool compositorRunning() override {
        const xcb_atom_t selection = atom("_NET_WM_CM_S" + QByteArray::number(screenNumber_));
        if (selection == XCB_ATOM_NONE)
            return false;
        Freed<xcb_get_selection_owner_reply_t> owner{xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, selection), nullptr)};
        return owner && owner->owner != XCB_WINDOW_NONE;
    }

    void configure(WindowId window, bool takesKeyboard) override {
        const xcb_atom_t state = atom("_NET_WM_STATE");
        const std::vector<xcb_atom_t> wanted{atom("_NET_WM_STATE_ABOVE"), atom("_NET_WM_STATE_STICKY"),
                                             atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                             atom("_NET_WM_STATE_SKIP_PAGER")};
        // Keep what the toolkit put there.
        std::vector<xcb_atom_t> states = atomList(window, state);
        for (xcb_atom_t a : wanted)
            if (std::find(states.begin(), states.end(), a) == states.end())
                states.push_back(a);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                            std::uint32_t(states.size()), states.data());
        const xcb_atom_t desktop = atom("_NET_WM_DESKTOP");
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, desktop, XCB_ATOM_CARDINAL, 32, 1,
                            &allDesktops);
        setInputHint(window, takesKeyboard);

        // A window manager that already manages the window hears it through the root window.
        if (isMapped(window)) {
            for (std::size_t i = 0; i < wanted.size(); i += 2)
                sendToRoot(window, state, {netWmStateAdd, wanted[i], wanted[i + 1], 1, 0});
            sendToRoot(window, desktop, {allDesktops, 1, 0, 0, 0});
        }
        xcb_flush(connection_);
    }

    void setInputRegion(WindowId window, const std::vector<QRect>& region) override {
        shape(window, XCB_SHAPE_SK_INPUT, region, false);
    }

    void setOutline(WindowId window, const std::vector<QRect>& outline) override {
        shape(window, XCB_SHAPE_SK_BOUNDING, outline, outline.empty());
    }

private:
    xcb_atom_t atom(const QByteArray& name) {
        if (auto found = atoms_.constFind(name); found != atoms_.constEnd())
            return *found;
        Freed<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::uint16_t(name.size()), name.constData()),
            nullptr)};
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        atoms_.insert(name, value);
        return value;
    }

    std::vector<xcb_atom_t> atomList(WindowId window, xcb_atom_t property) {
        Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, property, XCB_ATOM_ATOM, 0, 1024),
            nullptr)};
        if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
            return {};
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.pointer));
        return {values, values + xcb_get_property_value_length(reply.pointer) / 4};
    }

    void setInputHint(WindowId window, bool takesKeyboard) {
        const xcb_atom_t hints = XCB_ATOM_WM_HINTS;
        std::uint32_t fields[wmHintsFields] = {};
        Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, hints, hints, 0, wmHintsFields), nullptr)};
        if (reply && reply->format == 32) {
            const int count = std::min(xcb_get_property_value_length(reply.pointer) / 4, wmHintsFields);
            const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.pointer));
            std::copy(values, values + count, fields);
        }
        fields[0] |= inputHintFlag;
        fields[1] = takesKeyboard ? 1 : 0;
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, hints, hints, 32, wmHintsFields,
                            fields);
    }

    bool isMapped(WindowId window) {
        Freed<xcb_get_window_attributes_reply_t> reply{xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr)};
        return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    }

    void sendToRoot(WindowId window, xcb_atom_t type, std::array<std::uint32_t, 5> data) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        std::copy(data.begin(), data.end(), event.data.data32);
        xcb_send_event(connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }

    void shape(WindowId window, xcb_shape_kind_t kind, const std::vector<QRect>& region, bool reset) {
        if (!hasShape())
            return;
        if (reset) {
            xcb_shape_mask(connection_, XCB_SHAPE_SO_SET, kind, window, 0, 0, XCB_PIXMAP_NONE);
        } else {
            std::vector<xcb_rectangle_t> rectangles;
            rectangles.reserve(region.size());
            for (const QRect& r : region)
                rectangles.push_back({std::int16_t(r.x()), std::int16_t(r.y()),
                                      std::uint16_t(std::max(0, r.width())),
                                      std::uint16_t(std::max(0, r.height()))});
            xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, window, 0,
                                 0, std::uint32_t(rectangles.size()), rectangles.data());
        }
        xcb_flush(connection_);
    }

    bool hasShape() {
        if (!shapeKnown_) {
            shapeKnown_ = true;
            const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_shape_id);
            hasShape_ = extension && extension->present;
        }
        return hasShape_;
    }

    xcb_connection_t* connection_;
    int screenNumber_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    QHash<QByteArray, xcb_atom_t> atoms_;
    bool shapeKnown_ = false;
    bool hasShape_ = false;
};
} // namespace

std::unique_ptr<FloatingWindows> FloatingWindows::x11(void* xcbConnection, int screen) {
    auto* connection = static_cast<xcb_connection_t*>(xcbConnection);
    if (!connection || xcb_connection_has_error(connection))
        return nullptr;
    return std::make_unique<X11FloatingWindows>(connection, screen);
}

} // namespace corvane
