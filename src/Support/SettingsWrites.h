#pragma once

#include "Support/CorvaneConfig.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>

namespace corvane::SettingsWrites {

// What the settings model needs of the configuration writers: read config.json, apply an edit,
// validate, write; on the configuration write queue, completing on the main thread. Errors are
// texts for the user.
using Validate = std::function<std::expected<void, QString>(const QByteArray& candidate)>;
using Edit = std::function<std::expected<void, QString>(QJsonObject& document)>;
using Completion = std::function<void(const std::expected<void, QString>& result)>;

void update(const QString& path, Validate validate, Edit edit, Completion completion);
// Validation by the command line tool.
std::expected<void, QString> validateWithEmbeddedCLI(const QByteArray& candidate);

// Key paths: setting creates missing objects, removing ignores missing ones.
void set(const QJsonValue& value, const QStringList& path, QJsonObject& document);
void remove(const QStringList& path, QJsonObject& document);

// The watched-app list of the document, seeded from whenAbsent when it has no usable one.
QJsonObject entry(const WatchedApp& app);
std::expected<void, QString> changeWatchedApps(QJsonObject& document, const QList<WatchedApp>& whenAbsent,
                                               const std::function<void(QJsonArray& entries)>& edit);
// One entry by its bundle prefix; fails with "%@ is not in the watched apps list." without one.
std::expected<void, QString> changeWatchedApp(const QString& bundlePrefix, QJsonObject& document,
                                              const QList<WatchedApp>& whenAbsent,
                                              const std::function<void(QJsonObject& entry)>& edit);

// "config.json must contain a JSON object."
QString notAnObjectText();

} // namespace corvane::SettingsWrites
