#include "MockBus.h"

#include "TestSupport.h"

#include <QStandardPaths>

namespace corvane::test {

namespace {
const char* const python = "/usr/bin/python3";
}

bool dbusmockIsMissing() {
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
        return true;
    QProcess probe;
    probe.start(python, {"-c", "import dbusmock"});
    return !probe.waitForFinished(20'000) || probe.exitCode() != 0;
}

MockBus::MockBus(const QString& existingAddress) : address_(existingAddress) {
    if (!address_.isEmpty())
        return;
    bus_.start("dbus-daemon", {"--config-file=" CORVANE_FIXTURES_DIR "/dbus/mock-session.conf", "--nofork",
                               "--print-address=1"});
    if (!bus_.waitForStarted() || !processEventsUntil([&] { return bus_.canReadLine(); }, 20'000))
        return;
    address_ = QString::fromLatin1(bus_.readLine()).trimmed();
}

MockBus::~MockBus() {
    for (QProcess* process : {&mock_, &bus_}) {
        process->terminate();
        process->waitForFinished(5000);
    }
}

bool MockBus::startMock(const QStringList& arguments, const char* busVariable) {
    if (address_.isEmpty())
        return false;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(busVariable, address_);
    mock_.setProcessEnvironment(environment);
    mock_.setProcessChannelMode(QProcess::ForwardedChannels);
    mock_.start(python, QStringList{"-m", "dbusmock"} + arguments);
    return mock_.waitForStarted();
}

} // namespace corvane::test
