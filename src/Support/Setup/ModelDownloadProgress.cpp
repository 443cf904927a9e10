#include "Support/Setup/ModelDownloadProgress.h"

#include <QJsonObject>

#include <algorithm>

namespace corvane {

ModelDownloadProgress ModelDownloadProgress::following(const QJsonObject& event) const {
    const QJsonValue named = event.value(QLatin1String("file"));
    const QString nextFile = named.isString() ? named.toString() : file;
    const double nextReceived = event.value(QLatin1String("received")).toDouble(0);
    const double nextTotal = event.value(QLatin1String("total")).toDouble(0);
    const QJsonValue restarted = event.value(QLatin1String("restarted"));
    if (nextFile != file || (restarted.isBool() && restarted.toBool()))
        return {nextFile, nextReceived, nextTotal};
    return {file, std::max(received, nextReceived), nextTotal > 0 ? nextTotal : total};
}

} // namespace corvane
