#pragma once

#include "Platform/FileEventStream.h"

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
    int watchesStarted() const { return started_; }
    int runningStreams() const;
    double lastLatency() const { return lastLatency_; }

    struct Stream;

private:
    std::vector<std::weak_ptr<Stream>> streams_;
    bool refuse_ = false;
    int started_ = 0;
    double lastLatency_ = 0;
};

} // namespace corvane
