#include "Platform/Linux/PulseProcessModel.h"

#include "Platform/Linux/PulseConnection.h"
#include "Platform/Linux/PulseHandles.h"
#include "Platform/Linux/PulseSnapshot.h"

#include <algorithm>
#include <map>

namespace corvane {

using namespace std::chrono_literals;

const PulseProcessView::Process* PulseProcessView::process(AudioProcessId id) const {
    for (const auto& p : processes)
        if (p.id == id)
            return &p;
    return nullptr;
}

const PulseProcessView::Device* PulseProcessView::device(AudioDeviceId id) const {
    for (const auto& d : devices)
        if (d.id == id)
            return &d;
    return nullptr;
}

PulseProcessView PulseProcessView::from(const PulseSnapshot& snapshot,
                                        const std::function<QStringList(const PulseStream&)>& identify) {
    PulseProcessView view;
    for (const auto& source : snapshot.sources)
        view.devices.push_back({PulseHandles::forName("source:" + source.name),
                                source.name,
                                source.description.isEmpty() ? source.name : source.description,
                                {double(source.spec.rate), source.spec.channels},
                                source.isMonitor});
    // A server without a microphone may make a monitor its default source; recording that as the
    // microphone would put the call's own audio on the user's track, so there is no input then.
    if (const auto* source = snapshot.source(snapshot.defaultSource); source && !source->isMonitor)
        view.defaultInput = PulseHandles::forName("source:" + source->name);

    std::map<AudioProcessId, Process> byID;
    auto processOf = [&](const PulseStream& stream) -> Process& {
        const AudioProcessId id = PulseHandles::forName("process:" + stream.processKey);
        Process& process = byID[id];
        if (process.id == noAudioObject) {
            process.id = id;
            process.pid = stream.properties.value("application.process.id").toInt();
        }
        // Each stream may add names of its own (another context of the same process).
        for (const QString& identifier : identify(stream))
            if (!process.identifiers.contains(identifier))
                process.identifiers << identifier;
        return process;
    };
    for (const auto& stream : snapshot.sinkInputs) {
        if (stream.processKey.isEmpty())
            continue;
        Process& process = processOf(stream);
        process.runsOutput = process.runsOutput || !stream.corked;
    }
    for (const auto& stream : snapshot.sourceOutputs) {
        if (stream.processKey.isEmpty())
            continue;
        Process& process = processOf(stream);
        const PulseSource* source = snapshot.source(stream.device);
        // Recording another stream's output is not holding a microphone.
        if (stream.corked || !source || source->isMonitor)
            continue;
        process.runsInput = true;
        const AudioDeviceId device = PulseHandles::forName("source:" + source->name);
        if (std::find(process.inputDevices.begin(), process.inputDevices.end(), device) ==
            process.inputDevices.end())
            process.inputDevices.push_back(device);
    }
    for (auto& [id, process] : byID)
        view.processes.push_back(std::move(process));
    return view;
}

PulseProcessChanges PulseProcessChanges::between(const PulseProcessView& before,
                                                 const PulseProcessView& after) {
    PulseProcessChanges changes;
    changes.listChanged =
        before.processes.size() != after.processes.size() || before.defaultInput != after.defaultInput;
    for (const auto& process : after.processes) {
        const auto* old = before.process(process.id);
        if (!old) {
            changes.listChanged = true;
            continue;
        }
        if (old->runsInput != process.runsInput || old->runsOutput != process.runsOutput ||
            old->inputDevices != process.inputDevices)
            changes.stateChanged.push_back(process.id);
    }
    return changes;
}

PulseProcessModel::PulseProcessModel(std::function<void(const PulseProcessChanges&)> onChanges)
    : onChanges_(std::move(onChanges)) {
    thread_ = std::thread([this] { supervise(); });
    // The first answer (a view, or no server) is there before anyone asks.
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return firstAttemptDone_; });
}

PulseProcessModel::~PulseProcessModel() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

std::expected<std::shared_ptr<const PulseProcessView>, AudioStatus> PulseProcessModel::view() const {
    std::lock_guard lock(mutex_);
    if (status_ != audioNoError)
        return std::unexpected(status_);
    return view_;
}

void PulseProcessModel::publish(std::shared_ptr<const PulseProcessView> next, AudioStatus status) {
    PulseProcessChanges changes;
    {
        std::lock_guard lock(mutex_);
        changes = PulseProcessChanges::between(*view_, *next);
        if ((status_ == audioNoError) != (status == audioNoError))
            changes.listChanged = true;
        view_ = std::move(next);
        status_ = status;
        firstAttemptDone_ = true;
    }
    wake_.notify_all();
    if (!changes.isEmpty() && onChanges_)
        onChanges_(changes);
}

QStringList PulseProcessModel::identify(const PulseStream& stream) {
    const QString key = PulseIdentity::identityKey(stream.properties);
    auto it = identifierCache_.find(key);
    if (it == identifierCache_.end())
        it = identifierCache_.insert(key, PulseIdentity::identifiers(stream.properties));
    return it.value();
}

void PulseProcessModel::refresh(PulseConnection& connection) {
    if (refreshing_) {
        dirty_ = true;
        return;
    }
    refreshing_ = true;
    readPulseSnapshot(connection, false, [this, &connection](std::shared_ptr<PulseSnapshot> snapshot) {
        refreshing_ = false;
        if (dirty_) {
            // Events came in while reading: read again and publish once, at the end of the burst.
            dirty_ = false;
            refresh(connection);
            return;
        }
        if (!snapshot)
            return;
        auto view = std::make_shared<PulseProcessView>(
            PulseProcessView::from(*snapshot, [this](const PulseStream& s) { return identify(s); }));
        publish(std::move(view), audioNoError);
    });
}

void PulseProcessModel::supervise() {
    while (true) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            broken_ = false;
        }
        auto connection = PulseConnection::open(QStringLiteral("Corvane process monitor"), 2s);
        if (!connection) {
            publish(std::make_shared<PulseProcessView>(), connection.error());
        } else {
            PulseConnection& c = **connection;
            std::pair<PulseProcessModel*, PulseConnection*> context{this, &c};
            c.setOnBroken([this] {
                {
                    std::lock_guard lock(mutex_);
                    broken_ = true;
                }
                wake_.notify_all();
            });
            {
                PulseConnection::Lock lock(c);
                pa_context_set_subscribe_callback(
                    c.context(),
                    [](pa_context*, pa_subscription_event_type_t, std::uint32_t, void* self) {
                        auto* pair = static_cast<std::pair<PulseProcessModel*, PulseConnection*>*>(self);
                        pair->first->refresh(*pair->second);
                    },
                    &context);
                const auto mask = pa_subscription_mask_t(
                    PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT |
                    PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
                if (auto* op = pa_context_subscribe(c.context(), mask, nullptr, nullptr))
                    pa_operation_unref(op);
                refresh(c);
            }
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || broken_; });
            }
            const AudioStatus lost = c.lastError();
            connection->reset();
            refreshing_ = dirty_ = false;
            {
                std::lock_guard lock(mutex_);
                if (stopping_)
                    return;
            }
            publish(std::make_shared<PulseProcessView>(),
                    lost == audioNoError ? PA_ERR_CONNECTIONTERMINATED : lost);
        }
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, 2s, [this] { return stopping_; }))
            return;
    }
}

} // namespace corvane
