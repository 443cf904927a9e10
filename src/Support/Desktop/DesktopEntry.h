#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

namespace corvane::DesktopEntry {

inline constexpr char schemeHandlerType[] = "x-scheme-handler/corvane";
inline constexpr char fileName[] = "corvane.desktop";

// The program as the Exec value's one argument, by the Desktop Entry quoting rules (DesktopExecLine).
QString quotedExec(const QString& program);
// The first argument of an Exec value, unquoted; absent when the value cannot be read.
std::optional<QString> execProgram(const QString& exec);

// The entry that makes the program the handler of corvane:// links.
QByteArray entry(const QString& program);

// The folders that hold desktop entries: $XDG_DATA_HOME (~/.local/share) and $XDG_DATA_DIRS
// (/usr/local/share:/usr/share), each with "/applications".
QStringList applicationFolders();
QString userApplicationsFolder();
// $XDG_CONFIG_HOME/mimeapps.list (~/.config).
QString userMimeAppsFile();

// Whether an entry in the folders runs the program.
bool isRegistered(const QString& program, const QStringList& folders);

// mimeapps.list with our entry as the corvane:// handler, or absent when it already names a
// handler (ours or one the user chose): the choice stays.
std::optional<QByteArray> withHandler(const QByteArray& mimeApps);

// Writes the user's entry and, unless another handler is chosen, the mimeapps.list default;
// whether anything was written, or why it failed.
std::expected<bool, QString> registerLinks(const QString& program);

} // namespace corvane::DesktopEntry
