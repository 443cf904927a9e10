// corvane setup --json: downloads the chosen transcription model into <home>/models.
//
// Events, one JSON object per line:
//   {"event":"download","file":F,"received":N,"total":N[,"restarted":true]}  while it runs
//   {"event":"downloaded","file":F,"received":N,"total":N}                    once the file is in place
//   {"event":"paused","file":F,"received":N,"total":N}                        stopped by a signal
//   {"event":"error","kind":"no-space"|"offline"|"corrupted"|"other","message":…}
//   {"event":"check",…}  the model's check, as doctor prints it
//   {"event":"ready","ok":bool}
// A partial download is kept as <model>.part and continued by the next run; when the server sends
// the whole file again, the download starts over and says "restarted".
#include "Command.h"
#include "DoctorChecks.h"
#include "HttpExchange.h"
#include "Output.h"
#include "ProcessingSettings.h"
#include "StopSignal.h"
#include "ToolConfig.h"

#include "Support/Foundation/CorvanePaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QUrl>

namespace corvane::cli {

namespace {

// How long the download may go without a byte before it counts as cut off.
constexpr double idleSeconds = 60;

void error(const QString& kind, const QString& message) {
    Output::event({{QStringLiteral("event"), QStringLiteral("error")},
                   {QStringLiteral("kind"), kind},
                   {QStringLiteral("message"), message}},
                  message);
}

int ready(bool ok) {
    Output::event({{QStringLiteral("event"), QStringLiteral("ready")}, {QStringLiteral("ok"), ok}},
                  ok ? QStringLiteral("Ready.") : QStringLiteral("Setup is not finished."));
    return ok ? Status::ok : Status::failed;
}

int failWith(const QString& kind, const QString& message) {
    error(kind, message);
    return ready(false);
}

void reportCheck(const QString& home, const QString& name) {
    DoctorChecks::Options options;
    options.probeServer = false;
    for (const PrerequisiteCheck& check : DoctorChecks::run(home, options))
        if (check.name == name)
            Output::event(DoctorChecks::toJson(check), DoctorChecks::inWords(check));
}

// Model files begin with their format's magic: whisper.cpp's "lmgg", or "GGUF".
bool hasModelMagic(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head == "GGUF" || head == QByteArray("lmgg", 4);
}

std::optional<QString> sha256Of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

// The bytes this run may write: the volume's free space, or the test harness's limit.
qint64 freeBytes(const QString& folder) {
    bool ok = false;
    const qint64 injected = qEnvironmentVariable("CORVANE_TEST_FREE_BYTES").toLongLong(&ok);
    if (ok && injected >= 0)
        return injected;
    const QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : std::numeric_limits<qint64>::max();
}

class Download {
public:
    Download(QString file, QString partialPath, QUrl url, qint64 allowance)
        : file_(std::move(file)), partial_(std::move(partialPath)), url_(std::move(url)),
          allowance_(allowance) {}

    enum class End { complete, stopped, failed };

    End run() {
        received_ = QFileInfo(partial_).size();
        for (int attempt = 0; attempt < 2; ++attempt) {
            const End end = once();
            if (end != End::failed || !retryWithoutRange_)
                return end;
            retryWithoutRange_ = false;
            QFile::remove(partial_);
            received_ = 0;
            restarted_ = true;
        }
        return End::failed;
    }

    qint64 received() const { return received_; }
    qint64 total() const { return total_; }

    void progress(const char* event, bool force = false) {
        if (!force && shown_.isValid() && shown_.elapsed() < 200)
            return;
        shown_.start();
        QJsonObject line{{QStringLiteral("event"), QLatin1String(event)},
                         {QStringLiteral("file"), file_},
                         {QStringLiteral("received"), double(received_)},
                         {QStringLiteral("total"), double(total_)}};
        if (restarted_ && !restartReported_ && QLatin1String(event) == QLatin1String("download")) {
            line.insert(QStringLiteral("restarted"), true);
            restartReported_ = true;
        }
        Output::event(
            line, QStringLiteral("%1 %2: %3 of %4 bytes")
                      .arg(QLatin1String(event), file_, QString::number(received_), QString::number(total_)));
    }

private:
    End once() {
        QFile out(partial_);
        Http::Request request;
        request.url = url_;
        request.verb = "GET";
        request.idleSeconds = idleSeconds;
        if (received_ > 0)
            request.headers.append({"Range", "bytes=" + QByteArray::number(received_) + "-"});
        std::optional<int> status;
        request.onHeaders = [&](int code, const QList<QPair<QByteArray, QByteArray>>& headers) {
            status = code;
            Http::Reply head;
            head.headers = headers;
            const qint64 length = head.header("Content-Length").toLongLong();
            if (code == 206) {
                static const QRegularExpression range(QStringLiteral("^bytes (\\d+)-\\d+/(\\d+)$"));
                const auto match = range.match(QString::fromLatin1(head.header("Content-Range")));
                if (!match.hasMatch() || match.captured(1).toLongLong() != received_) {
                    retryWithoutRange_ = true;
                    return false;
                }
                total_ = match.captured(2).toLongLong();
            } else if (code == 200) {
                // The server ignored the range: the file comes again from its first byte.
                if (received_ > 0)
                    restarted_ = true;
                received_ = 0;
                total_ = length;
            } else if (code == 416 && received_ > 0) {
                retryWithoutRange_ = true;
                return false;
            } else {
                return true; // an error body, never written
            }
            if (total_ > 0 && total_ - received_ > allowance_) {
                noSpace_ = true;
                return false;
            }
            if (!out.open(received_ > 0 ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)) {
                writeError_ = out.errorString();
                return false;
            }
            progress("download", true);
            return true;
        };
        request.onData = [&](const QByteArray& bytes) {
            if (!out.isOpen())
                return true;
            if (written_ + bytes.size() > allowance_) {
                noSpace_ = true;
                return false;
            }
            if (out.write(bytes) != bytes.size()) {
                writeError_ = out.errorString();
                return false;
            }
            written_ += bytes.size();
            received_ += bytes.size();
            progress("download");
            return true;
        };
        const auto reply = Http::exchange(std::move(request));
        out.close();
        if (noSpace_)
            return fail(
                "no-space",
                QStringLiteral("There is not enough free space for the model %1 (%2 bytes more are needed).")
                    .arg(file_, QString::number(std::max<qint64>(total_ - received_, 0))));
        if (writeError_)
            return fail("no-space",
                        QStringLiteral("The model %1 cannot be written: %2.").arg(file_, *writeError_));
        if (retryWithoutRange_)
            return End::failed;
        if (!reply) {
            if (reply.error().kind == Http::Failure::Kind::interrupted)
                return End::stopped;
            return fail("offline", QStringLiteral("The download of the model %1 from %2 stopped: %3.")
                                       .arg(file_, url_.host(), reply.error().description));
        }
        if (status != 200 && status != 206)
            return fail(reply->status == 404 ? "other" : "offline",
                        QStringLiteral("The model %1 could not be downloaded: %2 answered HTTP %3.")
                            .arg(file_, url_.host())
                            .arg(reply->status));
        return End::complete;
    }

    End fail(const char* kind, const QString& message) {
        failureKind_ = QLatin1String(kind);
        failureMessage_ = message;
        return End::failed;
    }

public:
    QString failureKind_ = QStringLiteral("other");
    QString failureMessage_;

private:
    QString file_;
    QString partial_;
    QUrl url_;
    qint64 allowance_;
    qint64 received_ = 0;
    qint64 written_ = 0;
    qint64 total_ = 0;
    bool restarted_ = false;
    bool restartReported_ = false;
    bool retryWithoutRange_ = false;
    bool noSpace_ = false;
    std::optional<QString> writeError_;
    QElapsedTimer shown_;
};

int runSetup(const QStringList& args) {
    if (args != QStringList{QStringLiteral("--json")})
        return Output::fail(QStringLiteral("usage: corvane setup --json"), Status::usage);
    Output::setJson(true);
    const QString home = CorvanePaths::home();
    const QString configPath = home + QStringLiteral("/config.json");
    const auto config = ToolConfig::load(configPath);
    if (!config)
        return failWith(QStringLiteral("other"), config.error());
    const auto settings = ProcessingSettings::load(configPath);
    if (!settings)
        return failWith(QStringLiteral("other"), settings.error());
    // A transcription server needs nothing on this computer.
    if (config->transcriptionBackend == QLatin1String("server"))
        return ready(true);

    const QString name = config->localModel;
    const QString folder = home + QStringLiteral("/models");
    if (!QDir().mkpath(folder))
        return failWith(QStringLiteral("other"),
                        QStringLiteral("The models folder %1 cannot be made.").arg(folder));
    // One download at a time: a second run would write into the same partial file.
    QLockFile downloading(folder + QStringLiteral("/.download.lock"));
    downloading.setStaleLockTime(0);
    if (!downloading.tryLock(0))
        return failWith(QStringLiteral("other"),
                        QStringLiteral("Another download of the model %1 is running.").arg(name));
    const QString path = folder + QLatin1Char('/') + name;
    const auto verified = [&](const QString& file) -> std::optional<QString> {
        if (!hasModelMagic(file))
            return QStringLiteral("The model file %1 is damaged: it is no model file.").arg(name);
        if (settings->modelSha256 && sha256Of(file) != settings->modelSha256)
            return QStringLiteral("The model file %1 is damaged: its checksum is not the published one.")
                .arg(name);
        return std::nullopt;
    };
    if (QFileInfo(path).isFile()) {
        if (!verified(path)) {
            reportCheck(home, name);
            return ready(true);
        }
        QFile::remove(path); // damaged: fetched again below
    }

    QUrl url(settings->downloadURL);
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + QLatin1Char('/') + name);
    const QString partial = path + QStringLiteral(".part");
    Download download(name, partial, url, freeBytes(folder));
    switch (download.run()) {
    case Download::End::stopped:
        download.progress("paused", true);
        return StopSignal::exitStatus();
    case Download::End::failed:
        return failWith(download.failureKind_, download.failureMessage_);
    case Download::End::complete:
        break;
    }
    if (download.total() > 0 && download.received() != download.total()) {
        QFile::remove(partial);
        return failWith(QStringLiteral("corrupted"),
                        QStringLiteral("The model file %1 arrived with %2 of %3 bytes; download it again.")
                            .arg(name)
                            .arg(download.received())
                            .arg(download.total()));
    }
    if (const auto damage = verified(partial)) {
        QFile::remove(partial);
        return failWith(QStringLiteral("corrupted"), *damage);
    }
    if (!QFile::rename(partial, path))
        return failWith(QStringLiteral("other"),
                        QStringLiteral("The model file %1 cannot be put in place.").arg(path));
    download.progress("downloaded", true);
    reportCheck(home, name);
    return ready(true);
}

} // namespace

Command setupCommand() {
    return {{QStringLiteral("setup")},
            QStringLiteral("setup --json"),
            QStringLiteral("download the chosen transcription model into <home>/models"),
            QStringLiteral(
                "Downloads the model that config.json chooses (transcription.local.model) into\n"
                "<home>/models from transcription.local.downloadUrl (default:\n%1),\n"
                "continuing a download that was stopped. Checks the file's size, its format and, when\n"
                "transcription.local.sha256 gives it, its checksum. Prints one JSON event per line:\n"
                "download, downloaded, paused, error, check, ready.")
                .arg(ProcessingSettings::defaultDownloadURL()),
            runSetup};
}

} // namespace corvane::cli
