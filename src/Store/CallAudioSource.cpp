#include "Store/CallAudioSource.h"

#include "Support/Foundation/Timestamps.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <cmath>

namespace corvane {

namespace {

double offsetOf(const QJsonObject& meta, const QJsonObject& track) {
    const auto callStart = Timestamps::date(meta.value(QLatin1String("startedAt")).toString());
    const auto trackStart = Timestamps::date(track.value(QLatin1String("startedAt")).toString());
    if (!callStart || !trackStart)
        return 0;
    const double seconds = std::chrono::duration<double>(*trackStart - *callStart).count();
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

bool isPlainName(const QString& file) {
    return !file.isEmpty() && !file.contains(QLatin1Char('/')) && !file.startsWith(QLatin1Char('.'));
}

} // namespace

QJsonObject CallAudioProblem::toJson() const {
    return QJsonObject{
        {QStringLiteral("track"), track}, {QStringLiteral("file"), file}, {QStringLiteral("reason"), reason}};
}

CallAudioSource CallAudioSource::locate(const QString& folder, const QJsonObject& meta,
                                        QList<CallAudioProblem>* skipped) {
    CallAudioSource source;
    const QDir dir(folder);
    const auto isLink = [&](const QString& track, const QString& file) {
        if (!QFileInfo(dir.filePath(file)).isSymLink())
            return false;
        if (skipped)
            skipped->append({track, file, QStringLiteral("it is a symbolic link, which is left alone")});
        return true;
    };
    const QJsonObject tracks = meta.value(QLatin1String("tracks")).toObject();
    for (const QString& track : {QStringLiteral("mic"), QStringLiteral("system")}) {
        const QJsonObject entry = tracks.value(track).toObject();
        QString file = entry.value(QLatin1String("file")).toString();
        if (!isPlainName(file))
            file = track + QStringLiteral(".caf");
        if (!isLink(track, file) && QFileInfo(dir.filePath(file)).isFile())
            source.tracks_.append({track, dir.filePath(file), -1, offsetOf(meta, entry)});
    }
    if (!source.tracks_.isEmpty())
        return source;
    QString archive = meta.value(QLatin1String("audioFile")).toString();
    if (!isPlainName(archive))
        archive = archiveName;
    if (!isLink(QStringLiteral("both"), archive) && QFileInfo(dir.filePath(archive)).isFile()) {
        source.tracks_.append({QStringLiteral("mic"), dir.filePath(archive), 0, 0});
        source.tracks_.append({QStringLiteral("system"), dir.filePath(archive), 1, 0});
    }
    return source;
}

CallAudioSource CallAudioSource::file(const QString& path) {
    CallAudioSource source;
    source.tracks_.append({QStringLiteral("both"), path, -1, 0});
    source.whole_ = true;
    return source;
}

std::optional<QString> CallAudioSource::singleFile() const {
    if (tracks_.isEmpty())
        return std::nullopt;
    if (whole_)
        return tracks_.front().path;
    for (qsizetype i = 0; i < tracks_.size(); ++i)
        if (tracks_[i].path != tracks_.front().path || tracks_[i].channel != int(i) ||
            tracks_[i].offsetSeconds != 0)
            return std::nullopt;
    return tracks_.front().path;
}

QUrl CallAudioSource::url() const {
    return tracks_.isEmpty() ? QUrl() : QUrl::fromLocalFile(tracks_.front().path);
}

} // namespace corvane
