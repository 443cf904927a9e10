#pragma once

#include <QObject>

#include <memory>

namespace corvane {

// The desktop's accessibility display settings. Linux desktops know reduce motion and increase
// contrast; reduce transparency and button shapes have no desktop setting there and read false.
// changed() is emitted on the main thread whenever the desktop reports a change of any of them,
// whether or not a value differs (the readers compare). Main thread only.
class DisplaySettings : public QObject {
    Q_OBJECT

public:
    struct Values {
        bool reducesMotion = false;
        bool increasesContrast = false;
        bool reducesTransparency = false;
        bool showsButtonShapes = false;
        bool operator==(const Values&) const = default;
    };

    using QObject::QObject;

    virtual Values values() const = 0;
    // The first reading of the desktop has finished (answered or failed); before it, values() is
    // all false.
    virtual bool isSettled() const = 0;

    // The desktop's settings through the XDG desktop portal on the session bus.
    static std::unique_ptr<DisplaySettings> system();

signals:
    void changed();
};

} // namespace corvane
