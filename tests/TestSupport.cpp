#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <sndfile.h>

#include <algorithm>
#include <vector>

namespace corvane::test {

namespace {
QString& currentHome() {
    static QString path;
    return path;
}
} // namespace

QString home() {
    return currentHome();
}

void setHome(const QString& path) {
    currentHome() = path;
}

QString fixture(const QString& relativePath) {
    return QStringLiteral(CORVANE_FIXTURES_DIR "/") + relativePath;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

std::optional<qint64> trackFrames(const QString& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return std::nullopt;
    std::vector<short> samples(std::size_t(std::max<sf_count_t>(info.frames, 0)));
    const sf_count_t read = sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    if (info.samplerate != 16000 || info.channels != 1 || info.format != (SF_FORMAT_CAF | SF_FORMAT_PCM_16) ||
        read != info.frames)
        return std::nullopt;
    return info.frames;
}

bool processEventsUntil(const std::function<bool()>& condition, int limitMs) {
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

QString startXvfb(QProcess& server, const QStringList& arguments) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        server.start(QStringLiteral("Xvfb"), QStringList{"-displayfd", "1", "-noreset"} + arguments);
        if (!server.waitForStarted() || !processEventsUntil([&] { return server.canReadLine(); }, 20'000)) {
            server.kill();
            server.waitForFinished(5000);
            continue;
        }
        const QString display = QStringLiteral(":") + QString::fromLatin1(server.readLine()).trimmed();
        QProcess probe;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")});
        if (probe.waitForFinished(10'000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0)
            return display;
        server.kill();
        server.waitForFinished(5000);
    }
    return {};
}

} // namespace corvane::test
