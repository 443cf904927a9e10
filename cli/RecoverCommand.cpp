#include "CallAudio.h"
#include "CallHome.h"
#include "Command.h"
#include "DoctorChecks.h"
#include "Output.h"
#include "ProcessingLock.h"
#include "StopSignal.h"

#include "Audio/CafRepair.h"
#include "Audio/RecordedTrack.h"
#include "Audio/RecordingJournal.h"
#include "Store/CallFolder.h"
#include "Store/CallModels.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/Timestamps.h"
#include "Support/Locks/LockOwner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <sndfile.h>

#include <algorithm>

namespace corvane::cli {

namespace {

QJsonObject event(const char* kind, const QString& id) {
    return QJsonObject{{QStringLiteral("event"), QLatin1String(kind)}, {QStringLiteral("id"), id}};
}

// The event as a line, or in words for a person at a terminal.
void say(const QJsonObject& line) {
    const QString kind = line.value(QLatin1String("event")).toString();
    const QString id = line.value(QLatin1String("id")).toString();
    QString words;
    if (kind == QLatin1String("recovered")) {
        words =
            QStringLiteral("Recovered %1 from %2").arg(id, line.value(QLatin1String("source")).toString());
        if (const auto seconds = line.value(QLatin1String("durationSeconds")); seconds.isDouble())
            words += QStringLiteral(", %1 seconds").arg(seconds.toDouble(), 0, 'f', 1);
        if (const auto waiting = line.value(QLatin1String("waitingFor")); waiting.isString())
            words += QStringLiteral("; it waits for %1").arg(waiting.toString());
        words += QLatin1Char('.');
    } else if (kind == QLatin1String("ready")) {
        words = QStringLiteral("%1 is ready to process.").arg(id);
    } else if (kind == QLatin1String("ownership-unknown")) {
        words = QStringLiteral("%1 was left alone: its recorder may still run.").arg(id);
    } else if (kind == QLatin1String("error")) {
        words = line.value(QLatin1String("message")).toString();
    }
    Output::event(line, words);
}

void reportError(const QString& id, const QString& message) {
    QJsonObject line = event("error", id);
    line.insert(QStringLiteral("message"), message);
    say(line);
}

// Seconds of audio in a track file, read as any player would read it.
std::optional<double> trackSeconds(const QString& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return std::nullopt;
    sf_close(file);
    if (info.samplerate <= 0 || info.frames < 0)
        return std::nullopt;
    return double(info.frames) / info.samplerate;
}

struct Finalized {
    std::optional<double> durationSeconds;
};

// Mends the tracks and marks the call "recorded", keeping every key the recorder wrote. The
// meta.json write comes last and is atomic, so a stop in between leaves a call that the next run
// finalizes again.
std::expected<Finalized, QString> finalize(const QString& directory, QJsonObject meta, const CallMeta& call) {
    const auto callStart = Timestamps::date(call.startedAt);
    const QJsonObject tracks = meta.value(QLatin1String("tracks")).toObject();
    std::optional<double> duration;
    QJsonArray problems;
    for (const RecordedTrack track : {RecordedTrack::mic, RecordedTrack::system}) {
        const QString path = directory + QLatin1Char('/') + fileName(track);
        if (QFileInfo(path).isSymLink()) {
            // Not this call's own file: it is neither mended nor measured.
            const TrackProblem problem{rawValue(track), fileName(track),
                                       QStringLiteral("it is a symbolic link, which is left alone")};
            Output::note(QStringLiteral("%1 %2.").arg(path, problem.reason));
            problems.append(problem.toJson());
            continue;
        }
        if (!QFileInfo::exists(path))
            continue;
        if (const auto repaired = CafRepair::repair(path); !repaired) {
            Output::note(QStringLiteral("%1 could not be mended: %2").arg(path, repaired.error()));
            continue;
        }
        const auto seconds = trackSeconds(path);
        if (!seconds)
            continue;
        // A track that started late ends that much later.
        double offset = 0;
        const QString trackStart =
            tracks.value(rawValue(track)).toObject().value(QLatin1String("startedAt")).toString();
        if (const auto started = Timestamps::date(trackStart); started && callStart)
            offset = std::max(0.0, secondsBetween(*callStart, *started));
        duration = std::max(duration.value_or(0.0), offset + *seconds);
    }

    meta.insert(QStringLiteral("status"), rawValue(CallStatus::recorded));
    meta.insert(QStringLiteral("endedBy"), QStringLiteral("interruption"));
    meta.insert(QStringLiteral("timingIsEstimated"), true);
    if (!problems.isEmpty())
        meta.insert(QStringLiteral("diagnostics"), problems);
    if (duration) {
        meta.insert(QStringLiteral("durationSeconds"), *duration);
        if (callStart)
            meta.insert(QStringLiteral("endedAt"), Timestamps::string(addingSeconds(*callStart, *duration)));
    }
    const auto written =
        RecordingJournal::atomicWrite(QJsonDocument(meta).toJson(QJsonDocument::Indented),
                                      directory + QLatin1Char('/') + QLatin1String(CallFolder::meta));
    if (!written)
        return std::unexpected(
            QStringLiteral("meta.json cannot be written: %1.").arg(written.error().description()));
    return Finalized{duration};
}

// Removes the recording lock that the finalization made obsolete, unless it changed meanwhile.
void removeLock(const QString& path, const LockFile::Contents& seen) {
    if (LockFile::read(path) == seen)
        QFile::remove(path);
}

OwnerState ownerOf(const QString& directory, const char* lockFile) {
    return LockFile::judge(directory + QLatin1Char('/') + QLatin1String(lockFile), LockFile::lookup(),
                           Clock::system().now());
}

class Sweep {
public:
    explicit Sweep(QString home) : home_(std::move(home)) {}

    // One call folder; the result says whether it could be read.
    bool handle(const QString& id, bool named) {
        const QString directory = CallHome::callsDirectory(home_) + QLatin1Char('/') + id;
        const QString metaPath = directory + QLatin1Char('/') + QLatin1String(CallFolder::meta);
        QFile file(metaPath);
        if (!file.exists()) {
            // A stray folder is no call; one asked for by name gets an answer.
            if (named)
                reportError(id, QStringLiteral("The call %1 has no meta.json.").arg(id));
            return !named;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            reportError(id,
                        QStringLiteral("meta.json of %1 cannot be read: %2.").arg(id, file.errorString()));
            return false;
        }
        const QByteArray bytes = file.readAll();
        const auto call = CallMeta::decode(bytes);
        if (!call) {
            reportError(id, QStringLiteral("meta.json of %1 cannot be read: %2.").arg(id, call.error()));
            return false;
        }
        if (isSettled(call->status))
            return true;

        const OwnerState processing = ownerOf(directory, CallFolder::processingLock);
        if (processing == OwnerState::live || processing == OwnerState::unknown) {
            // Another run works on it and reports it itself.
            busy_ = true;
            return true;
        }

        if (call->status != CallStatus::recording) {
            say(event("ready", id));
            return true;
        }
        return recoverRecording(id, directory, bytes, *call);
    }

    // Some call was left to another run that works on it.
    bool leftToAnotherRun() const { return busy_; }

private:
    bool recoverRecording(const QString& id, const QString& directory, const QByteArray& original,
                          const CallMeta& call) {
        const QJsonObject meta = QJsonDocument::fromJson(original).object();
        const QString lockPath = directory + QLatin1Char('/') + QLatin1String(CallFolder::recordingLock);
        const auto recordingLock = LockFile::read(lockPath);
        const OwnerState recorder = ownerOf(directory, CallFolder::recordingLock);
        if (recorder != OwnerState::none && recorder != OwnerState::stale) {
            say(event("ownership-unknown", id));
            return true;
        }

        const auto hold = ProcessingLock::acquire(directory);
        if (!hold) {
            if (hold.error().kind == ProcessingLock::Refusal::held) {
                busy_ = true;
                return true;
            }
            reportError(id, hold.error().message);
            return false;
        }
        // Another run may have finalized it between the first look and the lock.
        const QByteArray current = [&] {
            QFile again(directory + QLatin1Char('/') + QLatin1String(CallFolder::meta));
            return again.open(QIODevice::ReadOnly) ? again.readAll() : QByteArray();
        }();
        if (current != original)
            return true;
        const auto finalized = finalize(directory, meta, call);
        if (!finalized) {
            reportError(id, finalized.error());
            return false;
        }
        removeLock(lockPath, recordingLock);

        QJsonObject recovered = event("recovered", id);
        recovered.insert(QStringLiteral("source"), call.source.name);
        if (finalized->durationSeconds)
            recovered.insert(QStringLiteral("durationSeconds"), *finalized->durationSeconds);
        if (!waitingFor_)
            waitingFor_ = DoctorChecks::waitingFor(DoctorChecks::run(home_, {.probeServer = false}));
        if (*waitingFor_)
            recovered.insert(QStringLiteral("waitingFor"), **waitingFor_);
        say(recovered);
        say(event("ready", id));
        return true;
    }

    QString home_;
    bool busy_ = false;
    // What setup still lacks, asked once per run.
    std::optional<std::optional<QString>> waitingFor_;
};

int run(const QStringList& args) {
    std::optional<QString> only;
    for (const QString& arg : args) {
        if (arg == QLatin1String("--finalize-only") || arg == QLatin1String("--json"))
            continue;
        if (arg.startsWith(QLatin1String("--")) || only)
            return Output::fail(
                QStringLiteral("recover takes one call id at most and the options --finalize-only "
                               "and --json; see corvane recover --help."),
                Status::usage);
        only = arg;
    }
    const auto home = CallHome::existingHome();
    if (!home)
        return Output::fail(home.error());

    const auto complete = [] { say(QJsonObject{{QStringLiteral("event"), QStringLiteral("complete")}}); };
    Sweep sweep(*home);
    if (only) {
        const auto directory = CallHome::callPath(*home, *only);
        if (!directory)
            return Output::fail(directory.error(), Status::usage);
        if (!QFileInfo(*directory).isDir())
            return Output::fail(
                QStringLiteral("There is no call %1 in %2.").arg(*only, CallHome::callsDirectory(*home)));
        const bool handled = sweep.handle(*only, true);
        if (StopSignal::requested())
            return StopSignal::exitStatus();
        complete();
        if (sweep.leftToAnotherRun())
            return Output::fail(QStringLiteral("Another process is already working on %1.").arg(*only),
                                Status::busy);
        return handled ? Status::ok : Status::failed;
    }

    const QStringList ids =
        QDir(CallHome::callsDirectory(*home)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    bool allHandled = true;
    for (const QString& id : ids) {
        if (StopSignal::requested())
            return StopSignal::exitStatus();
        // The same rule as the application's list, so every call it shows is looked at.
        if (CallFolder::isSafeComponent(id))
            allHandled = sweep.handle(id, false) && allHandled;
    }
    complete();
    return allHandled ? Status::ok : Status::failed;
}

} // namespace

Command recoverCommand() {
    return {
        {QStringLiteral("recover")},
        QStringLiteral("recover [<call id>] [--finalize-only] [--json]"),
        QStringLiteral("finalize recordings left unfinished and list the calls ready to process"),
        QStringLiteral("Looks at every call of the home (or the one named). A call left \"recording\"\n"
                       "whose recorder is gone has its tracks mended and is marked \"recorded\", ended by\n"
                       "\"interruption\" with the duration its tracks hold. A call whose recorder may still\n"
                       "run is left alone. With --json, one JSON line per finding (recovered, ready,\n"
                       "ownership-unknown, error), then complete; without, the same in words.\n"
                       "Processing the ready calls is left to the caller."),
        run};
}

} // namespace corvane::cli
