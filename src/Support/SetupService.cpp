#include "Support/SetupService.h"

#include "Support/CorvanePaths.h"
#include "Support/L10n.h"
#include "Support/Log.h"
#include "Support/MainThread.h"
#include "Support/MainThreadObject.h"
#include "Support/OwnedChildren.h"
#include "Support/SummaryKeys.h"
#include "Support/ToolEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStringDecoder>
#include <QThread>

#include <memory>

namespace corvane {

namespace {

// Splits standard output into lines as the bytes arrive. A carriage return stays in its line.
class LineSplitter {
public:
    // Complete lines in the bytes so far.
    QStringList take(const QByteArray& chunk) {
        buffer_ += chunk;
        QStringList lines;
        qsizetype newline;
        while ((newline = buffer_.indexOf('\n')) >= 0) {
            lines.append(QString::fromUtf8(buffer_.left(newline)));
            buffer_.remove(0, newline + 1);
        }
        return lines;
    }
    // The rest after the last line feed, when there is one.
    std::optional<QString> rest() const {
        if (buffer_.isEmpty())
            return std::nullopt;
        return QString::fromUtf8(buffer_);
    }

private:
    QByteArray buffer_;
};

const QString& checkEvent() {
    static const QString name = QStringLiteral("check");
    return name;
}

std::optional<QString> text(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> boolean(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

} // namespace

SetupService::SetupService(Clock& clock, OwnedChildren* children, QObject* parent)
    : QObject(parent), clock_(clock), children_(children ? children : &OwnedChildren::shared()) {
    SummaryKeys::provideToTheTool();
}

SetupService::~SetupService() = default;

SetupService& SetupService::shared() {
    static SetupService* service = onMainThread(new SetupService());
    return *service;
}

bool SetupService::prerequisitesAreMissing() const {
    for (const auto& check : checks_) {
        if (check.required && !check.ok)
            return true;
    }
    return false;
}

void SetupService::refresh(bool force, std::function<void()> then) {
    if (then)
        afterTheNextCheck_.append(std::move(then));
    if (checking_)
        return;
    if (!force && lastCheck_ != Date::min() && secondsBetween(lastCheck_, clock_.now()) <= 5) {
        runWhatWaitedForTheCheck();
        return;
    }
    checking_ = true;
    lastCheck_ = clock_.now();
    emit changed();
    QPointer<SetupService> self(this);
    execute({QStringLiteral("doctor"), QStringLiteral("--json")}, false, nullptr,
            [self](const QStringList& lines, int status) {
                if (self)
                    self->checkCompleted(lines, status);
            });
}

void SetupService::checkCompleted(const QStringList& lines, int status) {
    checking_ = false;
    QList<PrerequisiteCheck> parsed;
    for (const auto& line : lines) {
        if (auto check = parseCheck(line))
            parsed.append(*check);
    }
    bool becameReady = false;
    if (!parsed.isEmpty()) {
        becameReady = prerequisitesBecameReady(checks_, parsed);
        checks_ = parsed;
    } else if (status != 0) {
        failure_ = SetupFailure{SetupFailure::Kind::other,
                                lines.isEmpty() ? L10n::text("Setup checks could not run.") : lines.last()};
    }
    emit changed();
    if (becameReady && onPrerequisitesChanged)
        onPrerequisitesChanged();
    runWhatWaitedForTheCheck();
}

void SetupService::runWhatWaitedForTheCheck() {
    const auto waiting = std::exchange(afterTheNextCheck_, {});
    for (const auto& action : waiting)
        action();
}

void SetupService::execute(const QStringList& arguments, bool trackSetup, LineHandler line,
                           Completion completion) {
    const auto tool = ToolEnvironment::bundledCLI();
    if (!tool) {
        failure_ = SetupFailure{SetupFailure::Kind::other,
                                L10n::text("The Corvane command line tool is missing from the app bundle. "
                                           "Reinstall Corvane.")};
        emit changed();
        completion({}, 1);
        return;
    }
    ChildProcessSpec spec;
    spec.program = *tool;
    spec.arguments = arguments;
    spec.environment = ToolEnvironment::environment();
    spec.output = ChildProcessSpec::Output::separate;
    const QString setupLog = CorvanePaths::logsDirectory() + QStringLiteral("/setup.log");
    OwnedChildren* children = children_;
    QPointer<SetupService> self(this);
    // One thread per run: a run lasts as long as the tool does, and runs must not wait for each other.
    QThread* run = QThread::create([=] {
        auto launched = children->launch(spec);
        if (!launched) {
            MainThread::post(
                [completion, message = describe(launched.error())] { completion({message}, 1); });
            return;
        }
        const std::shared_ptr<ChildProcess> child = *launched;
        if (trackSetup) {
            MainThread::post([self, child] {
                if (!self)
                    return;
                self->setupProcess_ = child;
                // A pause that came before the launch.
                if (self->paused_ && child->isRunning())
                    child->terminate();
            });
        }
        // Stateful, so a character split between two chunks is not taken for an invalid one.
        QStringDecoder errors(QStringDecoder::Utf8);
        LineSplitter splitter;
        QStringList lines;
        child->readOutput([&](ChildProcess::Stream stream, QByteArrayView bytes) {
            if (bytes.isEmpty())
                return;
            if (stream == ChildProcess::Stream::error) {
                Log::append(errors.decode(bytes), setupLog);
                return;
            }
            for (const auto& text : splitter.take(bytes.toByteArray())) {
                lines.append(text);
                if (line)
                    MainThread::post([line, text] { line(text); });
            }
        });
        if (auto rest = splitter.rest())
            lines.append(*rest);
        const int status = child->waitForExit();
        children->finished(child);
        MainThread::post([self, completion, lines, status, child] {
            if (self && self->setupProcess_ == child)
                self->setupProcess_.reset();
            completion(lines, status);
        });
    });
    connect(run, &QThread::finished, run, &QObject::deleteLater);
    run->start(QThread::LowPriority);
}

void SetupService::setDownloading(bool downloading) {
    downloading_ = downloading;
    emit changed();
}

void SetupService::setPaused(bool paused) {
    paused_ = paused;
    emit changed();
}

void SetupService::setFailure(std::optional<SetupFailure> failure) {
    failure_ = std::move(failure);
    emit changed();
}

void SetupService::terminateSetupProcess() {
    if (setupProcess_)
        setupProcess_->terminate();
}

std::optional<PrerequisiteCheck> SetupService::parseCheck(const QString& line) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto name = text(object, "name");
    const auto ok = boolean(object, "ok");
    if (text(object, "event") != checkEvent() || !name || !ok)
        return std::nullopt;
    PrerequisiteCheck check;
    check.name = *name;
    check.ok = *ok;
    check.reason = text(object, "reason");
    check.detail = text(object, "detail")
                       .value_or(check.reason.value_or(check.ok ? QStringLiteral("Ready")
                                                                : QStringLiteral("Not ready")));
    check.path = text(object, "path");
    if (!check.path && check.detail.startsWith(QLatin1Char('/')))
        check.path = check.detail;
    check.required = boolean(object, "required").value_or(true);
    if (const QJsonValue total = object.value(QLatin1String("total")); total.isDouble())
        check.totalBytes = total.toDouble();
    check.account = text(object, "account");
    check.downloadable = boolean(object, "downloadable").value_or(false);
    return check;
}

bool SetupService::prerequisitesBecameReady(const QList<PrerequisiteCheck>& from,
                                            const QList<PrerequisiteCheck>& to) {
    QSet<QString> notReady;
    for (const auto& check : from) {
        if (!check.ok)
            notReady.insert(check.name);
    }
    for (const auto& check : to) {
        if (check.ok && notReady.contains(check.name))
            return true;
    }
    return false;
}

} // namespace corvane
