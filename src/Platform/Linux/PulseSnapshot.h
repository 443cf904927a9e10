#pragma once

// The server's streams and sources at one moment, read with the introspection API.

#include "Platform/AudioSystem.h"
#include "Platform/Linux/PulseIdentity.h"

#include <QString>

#include <pulse/pulseaudio.h>

#include <functional>
#include <memory>
#include <vector>

namespace corvane {

class PulseConnection;

struct PulseStream {
    std::uint32_t index = PA_INVALID_INDEX;
    std::uint32_t device = PA_INVALID_INDEX; // the sink of a sink input, the source of a source output
    bool corked = false;
    PulseIdentity::Properties properties;
    QString processKey; // empty: not an application's stream
    pa_sample_spec spec{};
    pa_channel_map channelMap{};
};

struct PulseSource {
    std::uint32_t index = PA_INVALID_INDEX;
    QString name;
    QString description;
    bool isMonitor = false;
    pa_sample_spec spec{};
    pa_channel_map channelMap{};
};

struct PulseSink {
    std::uint32_t index = PA_INVALID_INDEX;
    QString name;
    QString monitorSourceName;
    pa_sample_spec spec{};
    pa_channel_map channelMap{};
};

struct PulseSnapshot {
    std::vector<PulseStream> sinkInputs;
    std::vector<PulseStream> sourceOutputs;
    std::vector<PulseSource> sources;
    std::vector<PulseSink> sinks;
    QString defaultSource;

    const PulseSource* source(std::uint32_t index) const;
    const PulseSource* source(const QString& name) const;
    const PulseSink* sink(std::uint32_t index) const;
};

// Reads a snapshot without blocking the loop: `done` runs on the loop thread with the result, or
// with nothing when a request failed. When the connection is closed before the replies are in, `done`
// never runs (and is released). `sinkInputsOnly` skips what a tap does not need.
void readPulseSnapshot(PulseConnection& connection, bool sinkInputsOnly,
                       std::function<void(std::shared_ptr<PulseSnapshot>)> done);

} // namespace corvane
