#include "UI/ViewModels/Panels/QtDisplayList.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace corvane {

std::vector<Display> QtDisplayList::displays() const {
    std::vector<Display> list;
    for (const QScreen* screen : QGuiApplication::screens())
        list.push_back({screen->name(), screen->geometry(), screen->availableGeometry()});
    return list;
}

std::optional<QPoint> QtDisplayList::pointer() const {
    if (QGuiApplication::screens().isEmpty())
        return std::nullopt;
    return QCursor::pos();
}

QScreen* QtDisplayList::screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

} // namespace corvane
