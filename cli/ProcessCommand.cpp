// corvane process: transcribe a call's two tracks, write its notes, archive its audio.
#include "CallAudio.h"
#include "CallHome.h"
#include "CallMetaFile.h"
#include "Command.h"
#include "HuddleSpeakers.h"
#include "Output.h"
#include "ProcessingLock.h"
#include "ProcessingSettings.h"
#include "StopSignal.h"
#include "Summarizer.h"
#include "ToolConfig.h"
#include "Transcription.h"

#include "Store/CallFolder.h"
#include "Store/CallSummary.h"
#include "Store/CallTranscript.h"
#include "Support/Foundation/AtomicFile.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/Timestamps.h"
#include "Support/Locks/LockOwner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace corvane::cli {

namespace {

constexpr int waitingStatus = 78;

enum class Mode { everything, resume, summarizeOnly };

// The key of transcript.json and meta.json that names the sides left out, and why.
constexpr const char* diagnosticsKey = "diagnostics";

double rounded(double seconds) {
    return std::round(seconds * 1000) / 1000;
}

QString minutes(std::int64_t frames) {
    const std::int64_t seconds = frames / CallAudio::sampleRate;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

std::expected<void, QString> writeAtomically(const QString& path, const QByteArray& bytes) {
    if (auto written = AtomicFile::write(path, bytes); !written)
        return std::unexpected(QStringLiteral("%1 cannot be written: %2.").arg(path, written.error()));
    return {};
}

QJsonObject toJson(const CallTranscript& transcript) {
    QJsonArray segments;
    for (const CallTranscript::Segment& segment : transcript.segments)
        segments.append(QJsonObject{{QStringLiteral("start"), segment.start},
                                    {QStringLiteral("end"), segment.end},
                                    {QStringLiteral("speaker"), segment.speaker},
                                    {QStringLiteral("track"), segment.track},
                                    {QStringLiteral("text"), segment.text}});
    QJsonObject object{{QStringLiteral("segments"), segments}};
    if (transcript.language)
        object.insert(QStringLiteral("language"), *transcript.language);
    if (transcript.backend)
        object.insert(QStringLiteral("backend"), *transcript.backend);
    if (transcript.model)
        object.insert(QStringLiteral("model"), *transcript.model);
    return object;
}

template <class T> std::optional<T> readIfThere(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto value = T::decode(file.readAll());
    return value ? std::optional<T>(std::move(*value)) : std::nullopt;
}

class Processing {
public:
    Processing(QString home, QString folder, CallMetaFile meta, ToolConfig config,
               ProcessingSettings settings)
        : home_(std::move(home)), folder_(std::move(folder)), meta_(std::move(meta)),
          config_(std::move(config)), settings_(std::move(settings)) {}

    int run(Mode mode) {
        mode_ = mode;
        const QDir dir(folder_);
        std::optional<CallTranscript> transcript =
            readIfThere<CallTranscript>(dir.filePath(QLatin1String(CallFolder::transcript)));
        if (mode == Mode::summarizeOnly && !transcript)
            return Output::fail(
                QStringLiteral("This call has no readable transcript to summarize; process it with "
                               "--resume instead."));

        meta_.set(QStringLiteral("processingRun"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        meta_.remove(QStringLiteral("error"));
        meta_.remove(QStringLiteral("waitingFor"));

        if (mode == Mode::everything || !transcript) {
            stage_ = CallStatus::transcribing;
            if (auto saved = save(); !saved)
                return saved.error();
            startArchive();
            auto made = transcribe();
            noteProblems();
            if (!made)
                return finish(made.error());
            transcript = std::move(*made);
            QJsonObject json = toJson(*transcript);
            if (!problems_.isEmpty())
                json.insert(QLatin1String(diagnosticsKey), problemsJson());
            if (auto written = writeAtomically(dir.filePath(QLatin1String(CallFolder::transcript)),
                                               QJsonDocument(json).toJson(QJsonDocument::Indented));
                !written)
                return finish(ProcessStop::failed(written.error()));
            for (const QString& track : {QStringLiteral("mic"), QStringLiteral("system")})
                QFile::remove(heardPath(track));
            // Notes of an earlier transcript never stand beside this one.
            removeNotes();
        }

        const bool haveNotes =
            readIfThere<CallSummary>(dir.filePath(QLatin1String(CallFolder::summary))).has_value() &&
            QFileInfo::exists(dir.filePath(QLatin1String(CallFolder::summaryMarkdown)));
        if (mode != Mode::resume || !haveNotes) {
            if (auto summarized = summarize(*transcript); !summarized)
                return finish(summarized.error());
        }

        if (StopSignal::requested())
            return finish(ProcessStop::interrupted());
        archive();
        if (StopSignal::requested())
            return finish(ProcessStop::interrupted());

        stage_ = CallStatus::done;
        if (auto saved = save(); !saved)
            return saved.error();
        return Status::ok;
    }

private:
    std::expected<void, int> save() {
        if (stage_)
            meta_.setStatus(*stage_);
        if (auto saved = meta_.save(); !saved)
            return std::unexpected(Output::fail(saved.error()));
        return {};
    }

    QString heardPath(const QString& track) const {
        return QDir(folder_).filePath(QStringLiteral(".heard-%1.json").arg(track));
    }

    std::optional<HeardTrack> heardBefore(const TrackSource& source, const QJsonObject& identity) const {
        QFile file(heardPath(source.track));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QJsonObject kept = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = identity.begin(); it != identity.end(); ++it)
            if (kept.value(it.key()) != it.value())
                return std::nullopt;
        HeardTrack heard;
        for (const QJsonValue& value : kept.value(QLatin1String("segments")).toArray()) {
            const QJsonArray segment = value.toArray();
            heard.segments.append({segment[0].toDouble(), segment[1].toDouble(), segment[2].toString()});
        }
        if (kept.value(QLatin1String("language")).isString())
            heard.language = kept.value(QLatin1String("language")).toString();
        return heard;
    }

    void keepHeard(const TrackSource& source, QJsonObject identity, const HeardTrack& heard) const {
        QJsonArray segments;
        for (const HeardSegment& segment : heard.segments)
            segments.append(QJsonArray{segment.start, segment.end, segment.text});
        identity.insert(QStringLiteral("segments"), segments);
        if (heard.language)
            identity.insert(QStringLiteral("language"), *heard.language);
        (void)writeAtomically(heardPath(source.track),
                              QJsonDocument(identity).toJson(QJsonDocument::Compact));
    }

    Step<CallTranscript> transcribe() {
        problems_.clear();
        const QList<TrackSource> sources = CallAudio::locate(folder_, meta_.object(), &problems_);
        if (sources.isEmpty() && !problems_.isEmpty())
            return std::unexpected(ProcessStop::failed(
                QStringLiteral("No usable audio is available: the recording files are unreadable (%1: %2).")
                    .arg(problems_.first().file, problems_.first().reason)));
        if (sources.isEmpty())
            return std::unexpected(ProcessStop::failed(
                QStringLiteral("No usable audio is available: the recording files are missing.")));
        auto engine = Transcription::engine(config_, settings_, home_);
        if (!engine)
            return std::unexpected(engine.error());

        QTemporaryDir work;
        if (!work.isValid())
            return std::unexpected(
                ProcessStop::failed(QStringLiteral("A working folder for the audio cannot be made: %1.")
                                        .arg(work.errorString())));
        const HuddleSpeakers huddle =
            HuddleSpeakers::read(QDir(folder_).filePath(QStringLiteral("huddle.jsonl")));
        const Date callStart = Timestamps::date(meta_.meta().startedAt).value_or(Date{});

        CallTranscript transcript;
        transcript.backend = engine->backend;
        transcript.model = engine->model;
        if (config_.language != QLatin1String("auto"))
            transcript.language = config_.language;
        bool heardAudio = false;
        std::optional<ProcessStop> unreadable;
        for (const TrackSource& source : sources) {
            if (StopSignal::requested())
                return std::unexpected(ProcessStop::interrupted());
            const QString wav = work.filePath(source.track + QStringLiteral(".wav"));
            const auto frames = CallAudio::convertToWav(source, wav, config_.binaries);
            if (!frames && frames.error().unreadableTrack) {
                // One damaged side does not cost the other its transcript.
                problems_.append(
                    {source.track, QFileInfo(source.path).fileName(), *frames.error().unreadableTrack});
                Output::note(QStringLiteral("The %1 track %2 cannot be read, so it is left out: %3")
                                 .arg(source.track, QFileInfo(source.path).fileName(),
                                      *frames.error().unreadableTrack));
                if (!unreadable)
                    unreadable = frames.error();
                continue;
            }
            if (!frames)
                return std::unexpected(frames.error());
            if (*frames == 0)
                continue;
            heardAudio = true;
            Output::text(
                QStringLiteral("Transcribing %1 track (%2 of audio)").arg(source.track, minutes(*frames)));
            // A track finished by an earlier, interrupted run is not transcribed again.
            const QJsonObject identity{{QStringLiteral("source"), QFileInfo(source.path).fileName()},
                                       {QStringLiteral("channel"), source.channel},
                                       {QStringLiteral("frames"), double(*frames)},
                                       {QStringLiteral("backend"), engine->backend},
                                       {QStringLiteral("model"), engine->model}};
            std::optional<HeardTrack> kept =
                mode_ == Mode::everything ? std::nullopt : heardBefore(source, identity);
            auto heard = kept ? Step<HeardTrack>(*kept) : engine->transcribe(wav, work.path());
            if (!heard)
                return std::unexpected(heard.error());
            if (!kept)
                keepHeard(source, identity, *heard);
            if (!transcript.language && heard->language)
                transcript.language = heard->language;
            const bool mine = source.track == QLatin1String("mic");
            for (const HeardSegment& segment : heard->segments) {
                CallTranscript::Segment line;
                line.start = rounded(segment.start + source.offsetSeconds);
                line.end = rounded(segment.end + source.offsetSeconds);
                line.track = source.track;
                line.text = segment.text;
                if (mine) {
                    line.speaker = config_.ownerName;
                } else {
                    const auto at = [&](double seconds) {
                        return callStart + std::chrono::duration_cast<Date::duration>(
                                               std::chrono::duration<double>(seconds));
                    };
                    line.speaker =
                        huddle.speaker(at(line.start), at(line.end)).value_or(QStringLiteral("Others"));
                }
                transcript.segments.append(std::move(line));
            }
            QFile::remove(wav);
        }
        if (!heardAudio && unreadable)
            return std::unexpected(*unreadable);
        if (!heardAudio)
            return std::unexpected(ProcessStop::failed(
                QStringLiteral("No usable audio is available: the recording files are empty.")));
        std::stable_sort(transcript.segments.begin(), transcript.segments.end(),
                         [](const auto& a, const auto& b) { return a.start < b.start; });
        return transcript;
    }

    void removeNotes() const {
        const QDir dir(folder_);
        QFile::remove(dir.filePath(QLatin1String(CallFolder::summary)));
        QFile::remove(dir.filePath(QLatin1String(CallFolder::summaryMarkdown)));
    }

    QJsonArray problemsJson() const {
        QJsonArray array;
        for (const TrackProblem& problem : problems_)
            array.append(problem.toJson());
        return array;
    }

    // The call's own record of the sides left out, for the application to name them.
    void noteProblems() {
        if (problems_.isEmpty())
            meta_.remove(QLatin1String(diagnosticsKey));
        else
            meta_.set(QLatin1String(diagnosticsKey), problemsJson());
    }

    Step<void> summarize(const CallTranscript& transcript) {
        const QDir dir(folder_);
        // Nothing was said: there is nothing to write notes about.
        if (transcript.segments.isEmpty()) {
            removeNotes();
            return {};
        }
        stage_ = CallStatus::summarizing;
        auto backend = Summarizer::backend(config_, settings_);
        if (!backend)
            return std::unexpected(backend.error());
        if (!*backend) {
            removeNotes();
            return {};
        }
        if (auto saved = save(); !saved)
            return std::unexpected(ProcessStop::failed(QStringLiteral("meta.json cannot be written.")));
        Output::text(QStringLiteral("Summarizing with %1").arg((*backend)->description));
        const auto summary = Summarizer::summarize(**backend, transcript, config_);
        if (!summary)
            return std::unexpected(summary.error());
        const QJsonObject json = Summarizer::toJson(*summary);
        if (auto written = writeAtomically(dir.filePath(QLatin1String(CallFolder::summary)),
                                           QJsonDocument(json).toJson(QJsonDocument::Indented));
            !written)
            return std::unexpected(ProcessStop::failed(written.error()));
        if (auto written = writeAtomically(dir.filePath(QLatin1String(CallFolder::summaryMarkdown)),
                                           Summarizer::markdown(*summary).toUtf8());
            !written)
            return std::unexpected(ProcessStop::failed(written.error()));
        return {};
    }

    // One playback file in place of the raw tracks. A failure keeps the tracks and costs nothing else.
    // Starts writing the playback file beside the transcription, when the raw tracks are there.
    void startArchive() {
        const QList<TrackSource> sources = CallAudio::locate(folder_, meta_.object());
        const QString archive = QDir(folder_).filePath(CallAudio::archiveName);
        if (archiveJob_ || sources.isEmpty() || sources.first().path == archive)
            return;
        archiveJob_ = std::make_unique<ArchiveJob>(sources, archive + QStringLiteral(".part"));
    }

    // One playback file in place of the raw tracks. A failure keeps the tracks and costs nothing else.
    void archive() {
        startArchive();
        if (!archiveJob_)
            return;
        Output::text(QStringLiteral("Archiving audio"));
        const QString archive = QDir(folder_).filePath(CallAudio::archiveName);
        const QString partial = archive + QStringLiteral(".part");
        const auto written = archiveJob_->wait();
        const QList<TrackSource> sources = archiveJob_->sources();
        archiveJob_.reset();
        if (!written || !(QFile::remove(archive) || !QFileInfo::exists(archive)) ||
            !QFile::rename(partial, archive)) {
            QFile::remove(partial);
            Output::note(
                QStringLiteral("The audio was not archived, the recorded tracks stay: %1")
                    .arg(written ? QStringLiteral("the file could not be put in place") : written.error()));
            return;
        }
        meta_.set(QStringLiteral("audioFile"), CallAudio::archiveName);
        if (!meta_.save())
            return; // the tracks stay until the file is named
        for (const TrackSource& source : sources)
            QFile::remove(source.path);
    }

    int finish(const ProcessStop& stop) {
        archiveJob_.reset();
        switch (stop.kind) {
        case ProcessStop::Kind::interrupted:
            // The status stays where the work stopped, so the call reads as unfinished and resumes.
            Output::note(
                QStringLiteral("Processing was interrupted; corvane process %1 --resume continues it.")
                    .arg(meta_.meta().id));
            return StopSignal::exitStatus();
        case ProcessStop::Kind::waiting:
            if (stage_ == CallStatus::transcribing)
                stage_ = CallStatus::recorded;
            meta_.set(QStringLiteral("waitingFor"), *stop.waitingFor);
            meta_.set(QStringLiteral("error"), stop.message);
            (void)save();
            return Output::fail(stop.message, waitingStatus);
        case ProcessStop::Kind::failed:
            stage_ = CallStatus::failed;
            meta_.set(QStringLiteral("error"), stop.message);
            (void)save();
            return Output::fail(stop.message);
        }
        return Status::failed;
    }

    QString home_;
    QString folder_;
    CallMetaFile meta_;
    ToolConfig config_;
    ProcessingSettings settings_;
    std::optional<CallStatus> stage_;
    Mode mode_ = Mode::everything;
    std::unique_ptr<ArchiveJob> archiveJob_;
    QList<TrackProblem> problems_;
};

int runProcess(const QStringList& args) {
    std::optional<QString> id;
    Mode mode = Mode::everything;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--resume") && mode == Mode::everything)
            mode = Mode::resume;
        else if (args[i] == QLatin1String("--only") && i + 1 < args.size() &&
                 args[i + 1] == QLatin1String("summarize") && mode == Mode::everything) {
            mode = Mode::summarizeOnly;
            ++i;
        } else if (!args[i].startsWith(QLatin1String("--")) && !id)
            id = args[i];
        else
            return Output::fail(
                QStringLiteral("usage: corvane process <call id> [--resume | --only summarize]"),
                Status::usage);
    }
    if (!id)
        return Output::fail(QStringLiteral("usage: corvane process <call id> [--resume | --only summarize]"),
                            Status::usage);
    const auto home = CallHome::existingHome();
    if (!home)
        return Output::fail(home.error());
    const auto folder = CallHome::callPath(*home, *id);
    if (!folder)
        return Output::fail(folder.error(), Status::usage);
    auto meta = CallMetaFile::open(*folder);
    if (!meta)
        return Output::fail(meta.error());
    if (meta->meta().status == CallStatus::recording)
        return Output::fail(
            QStringLiteral("The call %1 is still marked as recording; it is processed once its "
                           "recording is finalized.")
                .arg(*id),
            Status::busy);

    const auto lock = ProcessingLock::acquire(*folder);
    if (!lock)
        return Output::fail(
            lock.error().kind == ProcessingLock::Refusal::held
                ? QStringLiteral("Another Corvane process is already working on the call %1.").arg(*id)
                : lock.error().message,
            lock.error().kind == ProcessingLock::Refusal::held ? Status::busy : Status::failed);
    // Read again under the lock: another run may have finished with it meanwhile.
    meta = CallMetaFile::open(*folder);
    if (!meta)
        return Output::fail(meta.error());

    const QString configPath = *home + QStringLiteral("/config.json");
    auto config = ToolConfig::load(configPath);
    if (!config)
        return Output::fail(config.error());
    auto settings = ProcessingSettings::load(configPath);
    if (!settings)
        return Output::fail(settings.error());
    Processing processing(*home, *folder, std::move(*meta), std::move(*config), std::move(*settings));
    return processing.run(mode);
}

} // namespace

Command processCommand() {
    return {{QStringLiteral("process")},
            QStringLiteral("process <call id> [--resume | --only summarize]"),
            QStringLiteral("transcribe a call, write its notes and archive its audio"),
            QStringLiteral(
                "Transcribes the call's two tracks with the configured engine, names the speakers, writes\n"
                "transcript.json, asks the configured summary service for the notes (summary.json and\n"
                "summary.md), then archives the audio as one audio.ogg.\n\n"
                "  --resume           keep what is already written and continue from there\n"
                "  --only summarize   write the notes again from the existing transcript\n\n"
                "Exit status: 0 done, 75 another process works on the call, 78 the call waits for setup,\n"
                "130 or 143 interrupted (run again with --resume), anything else failed."),
            runProcess};
}

} // namespace corvane::cli
