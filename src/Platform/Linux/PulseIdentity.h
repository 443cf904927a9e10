#pragma once

// Who an audio stream belongs to: the key that groups a process's streams, and the identifiers a
// watched app's prefix is matched against.

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace corvane::PulseIdentity {

// A stream's property list, key to value.
using Properties = QHash<QString, QString>;

// What the local system says about a process id, when the process is ours to read.
struct LocalProcess {
    QString executablePath; // without " (deleted)"
    QString flatpakID;      // from the sandbox's .flatpak-info
    QString desktopFile;    // GIO_LAUNCHED_DESKTOP_FILE or BAMF_DESKTOP_FILE_HINT
    bool operator==(const LocalProcess&) const = default;
};

// Reads /proc for a process id; absent fields stay empty. Replaceable in tests.
using LocalReader = std::function<LocalProcess(const QString& processID)>;
LocalProcess readLocalProcess(const QString& processID);

// The key that groups a process's streams, or empty for a stream without application properties
// (those a remap source or a loopback creates). Sandboxes reuse small pids, so the key holds the
// binary and the sandbox's app id besides the process id.
QString processKey(const Properties& properties);
// What the identifiers of a stream depend on: streams with equal keys have equal identifiers.
QString identityKey(const Properties& properties);

// The process's identifiers, most specific first, each once: Flatpak id, Snap name, application
// id, desktop id, executable names, then the identifiers other platforms use for the same app.
QStringList identifiers(const Properties& properties, const LocalReader& reader = readLocalProcess);

// The other platforms' identifiers for a well-known call app whose Linux identifiers are given.
QStringList aliases(const QStringList& linuxIdentifiers);

} // namespace corvane::PulseIdentity
