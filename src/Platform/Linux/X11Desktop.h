#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace corvane {

// A connection to the display (empty: $DISPLAY), or null when none can be made.
xcb_connection_t* connectToX11(const QString& display);

// A connection of our own to the X server for the few EWMH requests the shell makes.
class X11Desktop {
public:
    explicit X11Desktop(const QString& display);
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    bool isConnected() const { return connection_ != nullptr; }
    std::uint32_t rootWindow() const { return root_; }
    std::uint32_t atom(const char* name);
    std::optional<std::uint32_t> cardinalProperty(std::uint32_t window, const char* name, const char* type);
    QByteArray textProperty(std::uint32_t window, const char* name);
    void setTextProperty(std::uint32_t window, const char* name, const QByteArray& value);
    // A 32-bit client message to the root window, as the EWMH asks for window manager requests.
    void sendToRoot(std::uint32_t window, const char* type, const std::uint32_t (&data)[5]);
    // A startup-notification message ("remove: ID=..."), in 20-byte pieces.
    void broadcastStartupMessage(const QByteArray& message);
    void flush();

private:
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
};

} // namespace corvane
