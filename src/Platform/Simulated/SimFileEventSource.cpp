#include "Platform/Simulated/SimFileEventSource.h"

namespace corvane {

struct SimFileEventSource::Stream {
    QString folder;
    Handler onBatch;
};

namespace {
class Handle final : public FileEventStream {
public:
    Handle(std::shared_ptr<SimFileEventSource::Stream> stream, const SimFileEventSource& source)
        : stream_(std::move(stream)), source_(source) {}

    QSet<QString> unwatchedSubfolders() const override { return source_.unwatchedSubfolders(); }

private:
    std::shared_ptr<SimFileEventSource::Stream> stream_;
    const SimFileEventSource& source_;
};
} // namespace

std::unique_ptr<FileEventStream> SimFileEventSource::watch(const QString& folder, double latencySeconds,
                                                           Handler onBatch) {
    ++started_;
    lastLatency_ = latencySeconds;
    if (refuse_)
        return nullptr;
    auto stream = std::make_shared<Stream>(Stream{folder, std::move(onBatch)});
    streams_.push_back(stream);
    return std::make_unique<Handle>(std::move(stream), *this);
}

void SimFileEventSource::send(const QList<FileEvent>& batch) {
    for (const auto& weak : std::vector(streams_)) {
        if (const auto stream = weak.lock())
            stream->onBatch(batch);
    }
}

int SimFileEventSource::runningStreams() const {
    int running = 0;
    for (const auto& weak : streams_)
        running += weak.expired() ? 0 : 1;
    return running;
}

} // namespace corvane
