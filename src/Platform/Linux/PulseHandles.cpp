#include "Platform/Linux/PulseHandles.h"

#include <QHash>

#include <mutex>

namespace corvane::PulseHandles {

namespace {
std::mutex mutex;
AudioObjectId last = noAudioObject;
QHash<QString, AudioObjectId>& names() {
    static QHash<QString, AudioObjectId> table;
    return table;
}
} // namespace

AudioObjectId forName(const QString& name) {
    std::lock_guard lock(mutex);
    auto it = names().find(name);
    if (it == names().end())
        it = names().insert(name, ++last);
    return it.value();
}

AudioObjectId fresh() {
    std::lock_guard lock(mutex);
    return ++last;
}

} // namespace corvane::PulseHandles
