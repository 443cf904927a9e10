#pragma once

#include "Platform/FileEventStream.h"

#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace corvane {

// File events that a test sends by hand. It remembers every watch it was asked for.
class SimFileEventSource final : public FileEventSource {
public:
    std::unique_ptr<FileEventStream> watch(const QString& folder, double latencySeconds,
                                           Handler onBatch) override;

    // Delivers the batch to every stream that is still running.
    void send(const QList<FileEvent>& batch);

    // Makes later watches fail, as a folder that cannot be watched does.
    void refuseWatches(bool refuse) { refuse_ = refuse; }
    // The subfolders every stream reports as not watched.
    void setUnwatchedSubfolders(QSet<QString> names) { unwatched_ = std::move(names); }
    const QSet<QString>& unwatchedSubfolders() const { return unwatched_; }
    int watchesStarted() const { return started_; }
    int runningStreams() const;
    double lastLatency() const { return lastLatency_; }

    struct Stream;

private:
    std::vector<std::weak_ptr<Stream>> streams_;
    bool refuse_ = false;
    QSet<QString> unwatched_;
    int started_ = 0;
    double lastLatency_ = 0;
};

} // namespace corvane
