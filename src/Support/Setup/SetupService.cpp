#include "Support/Setup/SetupService.h"

#include "Platform/TerminalLauncher.h"
#include "Support/Config/SummaryKeys.h"
#include "Support/Config/ToolEnvironment.h"
#include "Support/Desktop/ExternalOpener.h"
#include "Support/Desktop/OwnedChildren.h"
#include "Support/Foundation/AtomicFile.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/MainThread.h"
#include "Support/Foundation/MainThreadObject.h"
#include "Support/Setup/Prerequisites.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStorageInfo>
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

// The shell's single-quoted word for the text; a quote inside ends the word, adds itself escaped
// and opens a new one.
QByteArray quoted(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return (QLatin1Char('\'') + inner + QLatin1Char('\'')).toUtf8();
}

struct LoginToolInfo {
    const char* check;
    const char* script;
    const char* arguments;
};

LoginToolInfo info(SetupService::LoginTool tool) {
    switch (tool) {
    case SetupService::LoginTool::claude:
        return {"claude", "Log in to Claude.command", "auth login"};
    case SetupService::LoginTool::codex:
        return {"codex", "Log in to Codex.command", "login"};
    }
    return {"", "", ""};
}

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

SetupService::~SetupService() {
    // A download outlives no service: the tool continues an interrupted download next time.
    if (setupProcess_ && setupProcess_->isRunning())
        setupProcess_->terminate();
}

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

void SetupService::setFailure(std::optional<SetupFailure> failure) {
    failure_ = std::move(failure);
    emit changed();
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

// --- the model download ----------------------------------------------------------------------

void SetupService::setFreeBytes(std::function<std::optional<qint64>()> freeBytes) {
    freeBytes_ = std::move(freeBytes);
}

void SetupService::setTerminalLauncher(TerminalLauncher* terminal) {
    terminal_ = terminal;
}

std::optional<qint64> SetupService::freeBytes() const {
    if (freeBytes_)
        return freeBytes_();
    const QStorageInfo volume(CorvanePaths::home());
    if (!volume.isValid() || !volume.isReady() || volume.bytesAvailable() < 0)
        return std::nullopt;
    return volume.bytesAvailable();
}

void SetupService::download() {
    if (downloading_)
        return;
    CorvanePaths::ensureDirectories();
    if (const auto free = freeBytes(); free && double(*free) < leastFreeBytesForADownload) {
        failure_ = SetupFailure{
            SetupFailure::Kind::noSpace,
            L10n::text("At least 1.5 GB of free space is needed to download the transcription models.")};
        emit changed();
        return;
    }
    failure_.reset();
    paused_ = false;
    downloading_ = true;
    setupReportedReady_.reset();
    emit changed();
    QPointer<SetupService> self(this);
    execute(
        {QStringLiteral("setup"), QStringLiteral("--json")}, true,
        [self](const QString& line) {
            if (self)
                self->receive(line);
        },
        [self](const QStringList& lines, int status) {
            if (self)
                self->downloadCompleted(lines, status);
        });
}

void SetupService::receive(const QString& line) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject event = document.object();
    const QString kind = event.value(QLatin1String("event")).toString();
    if (kind == QLatin1String("download") || kind == QLatin1String("downloaded")) {
        progress_ = progress_.following(event);
    } else if (kind == QLatin1String("paused")) {
        paused_ = true;
        if (event.contains(QLatin1String("file")))
            progress_ = progress_.following(event);
    } else if (kind == QLatin1String("ready")) {
        setupReportedReady_ = boolean(event, "ok");
    } else if (kind == QLatin1String("error")) {
        failure_ = SetupFailure::fromEvent(event);
    }
    if (auto check = parseCheck(line)) {
        checks_.removeIf([&](const PrerequisiteCheck& known) { return known.name == check->name; });
        checks_.append(*check);
    }
    emit changed();
}

void SetupService::downloadCompleted(const QStringList& lines, int status) {
    downloading_ = false;
    setupProcess_.reset();
    const bool succeeded = setupReportedReady_.value_or(status == 0);
    if (succeeded) {
        emit changed();
        refresh(true);
        if (onPrerequisitesChanged)
            onPrerequisitesChanged();
        return;
    }
    if (!paused_ && !failure_) {
        const bool plain = !lines.isEmpty() && !lines.last().startsWith(QLatin1Char('{'));
        failure_ = SetupFailure{SetupFailure::Kind::other,
                                plain ? lines.last()
                                      : L10n::text("Setup is incomplete. Check the requirements below.")};
    }
    emit changed();
    refresh(true);
}

void SetupService::pause() {
    if (!downloading_)
        return;
    paused_ = true;
    emit changed();
    // Before the launch, execute ends the run as soon as it has one.
    if (setupProcess_ && setupProcess_->isRunning())
        setupProcess_->terminate();
}

void SetupService::downloadWhatTheChosenModelNeeds() {
    QPointer<SetupService> self(this);
    refresh(true, [self] {
        if (!self)
            return;
        for (const auto& check : self->checks_) {
            const bool model = check.name.endsWith(QLatin1String(".bin")) ||
                               check.name.endsWith(QLatin1String(".gguf")) || check.downloadable;
            if (check.required && !check.ok && model) {
                self->download();
                return;
            }
        }
    });
}

// --- terminal logins ---------------------------------------------------------------------------

QString SetupService::loginScriptDirectory() {
    return CorvanePaths::applicationDataDirectory();
}

QString SetupService::loginScriptName(LoginTool tool) {
    return QString::fromLatin1(info(tool).script);
}

QByteArray SetupService::loginScript(const QString& toolPath, const QString& loginArguments) {
    const QString folder = QFileInfo(toolPath).path();
    return QByteArrayLiteral("#!/bin/sh\n") + QByteArrayLiteral("export PATH=") + quoted(folder) +
           QByteArrayLiteral(":\"$PATH\"\n") + QByteArrayLiteral("exec ") + quoted(toolPath) + ' ' +
           loginArguments.toUtf8() + '\n';
}

void SetupService::login(LoginTool tool) {
    const LoginToolInfo about = info(tool);
    const PrerequisiteCheck* found = nullptr;
    for (const auto& check : checks_) {
        if (check.name == QLatin1String(about.check)) {
            found = &check;
            break;
        }
    }
    if (!found || !found->path) {
        if (tool == LoginTool::claude)
            ExternalOpener::open(Prerequisites::claudeSetupPage());
        return;
    }
    auto fail = [this](const QString& description) {
        failure_ = SetupFailure{SetupFailure::Kind::other, description};
        emit changed();
    };
    const QString folder = loginScriptDirectory();
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("The folder ") + folder + QStringLiteral(" could not be created."));
        return;
    }
    const QString path = folder + QLatin1Char('/') + QString::fromLatin1(about.script);
    if (auto written =
            AtomicFile::write(path, loginScript(*found->path, QString::fromLatin1(about.arguments)));
        !written) {
        fail(written.error());
        return;
    }
    // Every time: the file may have been changed since the last login.
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadUser | QFile::WriteUser | QFile::ExeUser)) {
        fail(QStringLiteral("The permissions of ") + path + QStringLiteral(" could not be set."));
        return;
    }
    if (!ExternalOpener::mayLeaveCorvane(path))
        return;
    TerminalLauncher& terminal = terminal_ ? *terminal_ : TerminalLauncher::system();
    const auto started = terminal.run(path);
    if (!started) {
        fail(started.error().kind == TerminalLaunchError::Kind::noTerminal
                 ? L10n::text("Corvane could not find a terminal program to run the login.")
                 : started.error().program + QStringLiteral(" did not start."));
    }
}

} // namespace corvane
