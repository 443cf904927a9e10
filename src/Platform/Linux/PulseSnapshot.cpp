#include "Platform/Linux/PulseSnapshot.h"

#include "Platform/Linux/PulseConnection.h"

namespace corvane {

const PulseSource* PulseSnapshot::source(std::uint32_t index) const {
    for (const auto& s : sources)
        if (s.index == index)
            return &s;
    return nullptr;
}

const PulseSource* PulseSnapshot::source(const QString& name) const {
    for (const auto& s : sources)
        if (s.name == name)
            return &s;
    return nullptr;
}

const PulseSink* PulseSnapshot::sink(std::uint32_t index) const {
    for (const auto& s : sinks)
        if (s.index == index)
            return &s;
    return nullptr;
}

namespace {

PulseIdentity::Properties toProperties(const pa_proplist* list) {
    PulseIdentity::Properties properties;
    void* state = nullptr;
    while (const char* key = pa_proplist_iterate(list, &state)) {
        if (const char* value = pa_proplist_gets(list, key))
            properties.insert(QString::fromUtf8(key), QString::fromUtf8(value));
    }
    return properties;
}

template <class Info> PulseStream toStream(const Info& info, std::uint32_t device) {
    PulseStream stream;
    stream.index = info.index;
    stream.device = device;
    stream.corked = info.corked != 0;
    stream.properties = toProperties(info.proplist);
    stream.processKey = PulseIdentity::processKey(stream.properties);
    stream.spec = info.sample_spec;
    stream.channelMap = info.channel_map;
    return stream;
}

// Collects the replies of several list requests; the last reply hands the snapshot over.
struct Reading {
    std::shared_ptr<PulseSnapshot> snapshot = std::make_shared<PulseSnapshot>();
    std::function<void(std::shared_ptr<PulseSnapshot>)> done;
    int pending = 0;
    bool failed = false;
    bool cancelled = false;

    void finishOne(bool ok) {
        failed = failed || !ok;
        if (--pending == 0) {
            // A cancelled read belongs to a connection being closed: its owner may be going too.
            if (!cancelled)
                done(failed ? nullptr : snapshot);
            delete this;
        }
    }
};

void issue(Reading* reading, pa_operation* operation) {
    if (operation) {
        // Closing the context cancels what is still running without calling its reply callback.
        pa_operation_set_state_callback(
            operation,
            [](pa_operation* o, void* r) {
                if (pa_operation_get_state(o) != PA_OPERATION_CANCELLED)
                    return;
                auto* self = static_cast<Reading*>(r);
                self->cancelled = true;
                self->finishOne(false);
            },
            reading);
        pa_operation_unref(operation);
        return;
    }
    // The request could not be sent; count it as answered, and failed.
    reading->failed = true;
    reading->finishOne(false);
}

} // namespace

void readPulseSnapshot(PulseConnection& connection, bool sinkInputsOnly,
                       std::function<void(std::shared_ptr<PulseSnapshot>)> done) {
    auto* reading = new Reading;
    reading->done = std::move(done);
    reading->pending = sinkInputsOnly ? 2 : 5;
    pa_context* context = connection.context();

    issue(reading, pa_context_get_sink_input_info_list(
                       context,
                       [](pa_context*, const pa_sink_input_info* info, int eol, void* r) {
                           auto* self = static_cast<Reading*>(r);
                           if (eol)
                               self->finishOne(eol > 0);
                           else if (info)
                               self->snapshot->sinkInputs.push_back(toStream(*info, info->sink));
                       },
                       reading));
    issue(reading, pa_context_get_sink_info_list(
                       context,
                       [](pa_context*, const pa_sink_info* info, int eol, void* r) {
                           auto* self = static_cast<Reading*>(r);
                           if (eol)
                               self->finishOne(eol > 0);
                           else if (info)
                               self->snapshot->sinks.push_back({info->index, QString::fromUtf8(info->name),
                                                                QString::fromUtf8(info->monitor_source_name),
                                                                info->sample_spec, info->channel_map});
                       },
                       reading));
    if (sinkInputsOnly)
        return;
    issue(reading, pa_context_get_source_output_info_list(
                       context,
                       [](pa_context*, const pa_source_output_info* info, int eol, void* r) {
                           auto* self = static_cast<Reading*>(r);
                           if (eol)
                               self->finishOne(eol > 0);
                           else if (info)
                               self->snapshot->sourceOutputs.push_back(toStream(*info, info->source));
                       },
                       reading));
    issue(reading, pa_context_get_source_info_list(
                       context,
                       [](pa_context*, const pa_source_info* info, int eol, void* r) {
                           auto* self = static_cast<Reading*>(r);
                           if (eol) {
                               self->finishOne(eol > 0);
                               return;
                           }
                           if (!info)
                               return;
                           PulseSource source;
                           source.index = info->index;
                           source.name = QString::fromUtf8(info->name);
                           source.description = QString::fromUtf8(info->description ? info->description : "");
                           source.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
                           source.spec = info->sample_spec;
                           source.channelMap = info->channel_map;
                           self->snapshot->sources.push_back(std::move(source));
                       },
                       reading));
    issue(reading, pa_context_get_server_info(
                       context,
                       [](pa_context*, const pa_server_info* info, void* r) {
                           auto* self = static_cast<Reading*>(r);
                           if (info && info->default_source_name)
                               self->snapshot->defaultSource = QString::fromUtf8(info->default_source_name);
                           self->finishOne(info != nullptr);
                       },
                       reading));
}

} // namespace corvane
