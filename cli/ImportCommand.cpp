#include "AudioImport.h"
#include "CallHome.h"
#include "Command.h"
#include "Output.h"
#include "StopSignal.h"

#include "Audio/CallIdentifier.h"
#include "Audio/RecordingJournal.h"
#include "Store/CallFolder.h"
#include "Store/CallModels.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/Timestamps.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUuid>

#include <algorithm>
#include <cstdio>

namespace corvane::cli {

namespace {

const QString sourceName = QStringLiteral("Imported");

// The first line is what the application recognises an unreadable file by: the name stays on it,
// whatever it holds (a line feed would make its second half the tool's last words).
int cannotRead(const QString& file, const QString& reason) {
    return Output::fail(
        QStringLiteral("Corvane cannot read %1: %2.").arg(Log::value(file), Log::value(reason)));
}

// The call's meta.json. The file's modification time is taken as the end of the recording, so the
// times are estimates; who spoke is not known, so the audio is the call's side.
QByteArray metaFor(const QString& id, Date startedAt, double seconds) {
    RecordedCallMeta meta;
    meta.id = id;
    meta.source.name = sourceName;
    meta.startedAt = Timestamps::string(startedAt);
    meta.endedAt = Timestamps::string(addingSeconds(startedAt, seconds));
    meta.durationSeconds = seconds;
    meta.tracks.system =
        RecordedCallMeta::Track{fileName(RecordedTrack::system), meta.startedAt, std::nullopt};
    meta.status = CallStatus::recorded;
    QJsonObject object = QJsonDocument::fromJson(meta.encode()).object();
    object.insert(QStringLiteral("timingIsEstimated"), true);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Removes the staging folder unless it was moved into place.
struct Staging {
    QString path;
    bool kept = false;
    ~Staging() {
        if (!kept && !path.isEmpty())
            QDir(path).removeRecursively();
    }
};

int run(const QStringList& args) {
    std::optional<QString> source;
    for (const QString& arg : args) {
        if (arg == QLatin1String("--add-only") || arg == QLatin1String("--json"))
            continue;
        if (source || (arg.startsWith(QLatin1String("--")) && !QFileInfo::exists(arg)))
            return Output::fail(
                QStringLiteral("import takes one file and the options --add-only and --json; see "
                               "corvane import --help."),
                Status::usage);
        source = arg;
    }
    if (!source)
        return Output::fail(QStringLiteral("import needs the audio file to add; see corvane import --help."),
                            Status::usage);
    const QFileInfo file(*source);
    const QString name = file.fileName().isEmpty() ? *source : file.fileName();
    if (!file.exists())
        return cannotRead(name, QStringLiteral("there is no such file"));
    if (!file.isFile())
        return cannotRead(name, QStringLiteral("it is not a file"));
    if (!file.isReadable())
        return cannotRead(name, QStringLiteral("it may not be opened"));

    const auto home = CallHome::existingHome();
    if (!home)
        return Output::fail(home.error());
    const QString calls = CallHome::callsDirectory(*home);
    if (!QDir().mkpath(calls))
        return Output::fail(QStringLiteral("The calls folder %1 cannot be created.").arg(calls));

    // The call takes shape in a hidden folder, which the call list ignores, and appears whole.
    Staging staging{calls + QStringLiteral("/.import-") + QUuid::createUuid().toString(QUuid::WithoutBraces)};
    if (!QDir().mkdir(staging.path))
        return Output::fail(QStringLiteral("A folder for the call cannot be made in %1.").arg(calls));
    const QString track = staging.path + QLatin1Char('/') + fileName(RecordedTrack::system);
    const auto converted = AudioImport::convert(file.absoluteFilePath(), track);
    if (!converted) {
        if (converted.error().stopped)
            return StopSignal::exitStatus();
        return cannotRead(name, converted.error().reason);
    }

    // A time beyond the clock's range (a file from a broken clock) stays at its end instead of
    // wrapping around into the past.
    constexpr qint64 latest =
        std::chrono::duration_cast<std::chrono::milliseconds>(Date::duration::max()).count();
    const Date modified = Date{} + std::chrono::milliseconds(
                                       std::clamp(file.lastModified().toMSecsSinceEpoch(), -latest, latest));
    const Date startedAt = addingSeconds(std::min(modified, Clock::system().now()), -converted->seconds);
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (StopSignal::requested())
            return StopSignal::exitStatus();
        const QString id = CallIdentifier::make(startedAt, sourceName);
        const QString target = calls + QLatin1Char('/') + id;
        if (QFileInfo::exists(target))
            continue;
        const auto written =
            RecordingJournal::atomicWrite(metaFor(id, startedAt, converted->seconds),
                                          staging.path + QLatin1Char('/') + QLatin1String(CallFolder::meta));
        if (!written)
            return Output::fail(QStringLiteral("The new call's meta.json cannot be written: %1.")
                                    .arg(written.error().description()));
        if (std::rename(QFile::encodeName(staging.path).constData(), QFile::encodeName(target).constData()) !=
            0) {
            if (QFileInfo::exists(target))
                continue;
            return Output::fail(QStringLiteral("The new call cannot be moved into %1.").arg(calls));
        }
        staging.kept = true;
        Output::event(
            QJsonObject{{QStringLiteral("event"), QStringLiteral("imported")}, {QStringLiteral("id"), id}},
            QStringLiteral("Imported %1 as the call %2.").arg(name, id));
        return Status::ok;
    }
    return Output::fail(QStringLiteral("No free call id was found in %1.").arg(calls));
}

} // namespace

Command importCommand() {
    return {{QStringLiteral("import")},
            QStringLiteral("import <file> [--add-only] [--json]"),
            QStringLiteral("add an audio file as a new call"),
            QStringLiteral(
                "Converts an audio file (WAV, FLAC, OGG, CAF; MP3, M4A and more when ffmpeg is on\n"
                "PATH) to 16 kHz mono as the call's track system.caf in a new call folder, marked\n"
                "\"recorded\" from the source \"Imported\", and prints {\"event\":\"imported\",\"id\":…}.\n"
                "A file that cannot be read fails with \"Corvane cannot read <file>: <why>.\"\n\n"
                "  --add-only   only add the call; import never processes it, so this is what it\n"
                "               does anyway (the caller runs corvane process <id> when it wants notes)\n"
                "  --json       the event as a JSON line"),
            run};
}

} // namespace corvane::cli
