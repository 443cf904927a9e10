#include "Support/Config/ConfigValidation.h"

#include "Support/Config/ToolEnvironment.h"
#include "Support/Desktop/OwnedChildren.h"
#include "Support/Foundation/AtomicFile.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/JsonReader.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/Timestamps.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace corvane::CorvaneConfig {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Terminates, then kills, a tool that does not finish; cancelled the moment the run is over.
class Watchdog {
public:
    Watchdog(std::shared_ptr<ChildProcess> child, double terminateAfter, double killAfter)
        : thread_([this, child = std::move(child), terminateAfter, killAfter] {
              const auto start = SteadyClock::now();
              auto at = [&](double seconds) {
                  return start + std::chrono::duration_cast<SteadyClock::duration>(
                                     std::chrono::duration<double>(seconds));
              };
              std::unique_lock lock(mutex_);
              if (wake_.wait_until(lock, at(terminateAfter), [this] { return cancelled_; }))
                  return;
              if (child->isRunning())
                  child->terminate();
              if (wake_.wait_until(lock, at(killAfter), [this] { return cancelled_; }))
                  return;
              if (child->isRunning())
                  child->kill();
          }) {}

    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            cancelled_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool cancelled_ = false;
    std::thread thread_; // last: it starts using the members above at once
};

// Removes the candidate file on every way out.
struct CandidateFile {
    QString path;
    ~CandidateFile() { QFile::remove(path); }
};

QString fallbackReason() {
    return L10n::text("The settings could not be validated. Open the setup log for details.");
}

std::expected<ValidatedConfig, Error> decodeSuccess(const QByteArray& output) {
    auto decodingError = [](const QString& text) {
        return std::unexpected(SystemError{SystemError::Kind::decoding, text});
    };
    auto object = JsonReader::document(output);
    if (!object)
        return decodingError(object.error());
    JsonReader reply(*object);
    const std::optional<bool> valid = reply.optionalBool("valid");
    if (!valid && !reply.failed())
        reply.fail(QStringLiteral("valid: missing"));
    JsonReader config = reply.nested("config");
    // Strict about the shape of what is read, although only a missing value takes a default.
    config.optionalString("ownerName");
    if (const auto summary = config.optionalObject("summary")) {
        JsonReader reader(*summary, QStringLiteral("config.summary"));
        reader.optionalString("backend");
        config.adopt(reader);
    }
    const QJsonObject detectionObject = config.object("detection");
    reply.adopt(config);
    if (reply.failed())
        return decodingError(reply.result(0).error());
    auto detection = DetectionConfig::fromJson(detectionObject);
    if (!detection)
        return decodingError(QStringLiteral("config.detection.") + detection.error());
    if (!*valid)
        return std::unexpected(SystemError::corruptFile());
    const QJsonObject configObject = object->value(QLatin1String("config")).toObject();
    return ValidatedConfig{std::move(*detection), ReadingConfig::fromConfig(configObject)};
}

QString failureReason(const QByteArray& output, const QString& errorText) {
    QString reason = errorText;
    if (auto object = JsonReader::document(output)) {
        JsonReader reader(*object);
        const QString message = reader.string("message");
        if (!reader.failed())
            reason = message;
    }
    return reason.isEmpty() ? fallbackReason() : reason;
}

// Qt gives no folder when TMPDIR names one that does not exist; never fall into the working folder.
QString temporaryDirectory() {
    const QString path = QDir::tempPath();
    return path.isEmpty() ? QStringLiteral("/tmp") : path;
}

} // namespace

std::expected<ValidatedConfig, Error> validate(const QByteArray& candidate, const QString& cli,
                                               const ValidationOptions& options) {
    const CandidateFile file{QDir(temporaryDirectory())
                                 .filePath(QStringLiteral("corvane-config-") +
                                           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                                           QStringLiteral(".json"))};
    if (auto written = AtomicFile::write(file.path, candidate); !written)
        return std::unexpected(SystemError{SystemError::Kind::file, written.error()});

    ChildProcessSpec spec;
    spec.program = cli;
    spec.arguments = {QStringLiteral("config"), QStringLiteral("validate"), file.path,
                      QStringLiteral("--json")};
    spec.environment = ToolEnvironment::applicationEnvironment();
    spec.output = ChildProcessSpec::Output::separate;
    OwnedChildren& children = options.children ? *options.children : OwnedChildren::shared();
    auto launched = children.launch(spec);
    if (!launched) {
        if (const auto* refused = std::get_if<ChildLaunchRefusedError>(&launched.error()))
            return std::unexpected(*refused);
        return std::unexpected(SystemError{SystemError::Kind::launch, describe(launched.error())});
    }
    const std::shared_ptr<ChildProcess> child = *launched;

    QByteArray output;
    QByteArray errors;
    int status;
    {
        const Watchdog watchdog(child, options.terminateAfterSeconds, options.killAfterSeconds);
        child->readOutput([&](ChildProcess::Stream stream, QByteArrayView chunk) {
            (stream == ChildProcess::Stream::output ? output : errors).append(chunk);
        });
        status = child->waitForExit();
    }
    children.finished(child);

    const QString errorText = QString::fromUtf8(errors).trimmed();
    if (!errorText.isEmpty())
        Log::append(Timestamps::string(std::chrono::system_clock::now()) +
                        QStringLiteral(" corvane config validate: ") + errorText + QLatin1Char('\n'),
                    CorvanePaths::logsDirectory() + QStringLiteral("/setup.log"));

    if (status != 0)
        return std::unexpected(InvalidConfiguration{failureReason(output, errorText)});
    return decodeSuccess(output);
}

std::expected<void, Error> validateWithEmbeddedCLI(const QByteArray& candidate) {
    const std::optional<QString> cli = ToolEnvironment::bundledCLI();
    if (!cli)
        return std::unexpected(WriteError::missingCommandLineTool());
    auto result = validate(candidate, *cli);
    if (result)
        return {};
    if (const auto* invalid = std::get_if<InvalidConfiguration>(&result.error()))
        return std::unexpected(WriteError::rejected(invalid->reason));
    return std::unexpected(result.error());
}

} // namespace corvane::CorvaneConfig
