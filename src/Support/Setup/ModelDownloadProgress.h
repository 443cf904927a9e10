#pragma once

#include <QString>

class QJsonObject;

namespace corvane {

// How far the model download has come with the file the tool names last.
struct ModelDownloadProgress {
    QString file; // "" before the first report
    double received = 0;
    double total = 0; // 0 while unknown

    // The progress after one "download", "downloaded" or "paused" event. For the same file the
    // count never goes back and a size once known stays, unless the tool says it restarted.
    ModelDownloadProgress following(const QJsonObject& event) const;

    bool operator==(const ModelDownloadProgress&) const = default;
};

} // namespace corvane
