#pragma once

#include "Support/Config/ConfigError.h"
#include "Support/Config/ConfigValidation.h"
#include "Support/Config/CorvaneConfig.h"
#include "Support/Foundation/CorvanePaths.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>

namespace corvane {

class SerialQueue;

// Writes to config.json: the document is read as a generic JSON object, changed at the addressed
// key paths, validated by the tool and written back whole, so keys nobody here knows survive.
namespace CorvaneConfig {

using Result = std::expected<void, Error>;
// Takes the serialized candidate; an error refuses it.
using Validator = std::function<Result(const QByteArray& candidate)>;
// Edits the working form in place; an error ends the write with nothing written.
using Change = std::function<Result(QJsonObject& document)>;
using WriteCompletion = std::function<void(const Result& result)>;

// "dev.tavlo.corvane.config": every write of the application runs here, in submission order.
SerialQueue& writes();

// Returns at once; the job runs applyUpdate on writes(), logs a failure to app.log and setup.log,
// then, on the main thread, records the result in ConfigWriteStatus and calls the completion.
void update(const QString& path, Validator validate, Change change, WriteCompletion completion = {});

// Read, change, validate, check that nobody else wrote meanwhile, write; up to four attempts.
// An unchanged document is a success without validation or write. A file that is not a JSON object
// is never replaced.
Result applyUpdate(const QString& path, const Validator& validate, const Change& change);

// Key paths on the working form. set makes every missing or non-object step an object; remove
// leaves the document alone when a step is missing or not an object. An empty path does nothing.
void set(const QJsonValue& value, const QStringList& keyPath, QJsonObject& document);
void remove(const QStringList& keyPath, QJsonObject& document);

// The four-key object of a new "watchedApps" entry.
QJsonObject entry(const WatchedApp& app);

// Edits "detection" / "watchedApps"; without a usable list (not an array of objects) the edit
// starts from whenAbsent. When the edit fails the document stays as it was.
Result changeWatchedApps(QJsonObject& document, const QList<WatchedApp>& whenAbsent,
                         const std::function<Result(QJsonArray& entries)>& edit);
// Edits the first entry whose "bundlePrefix" is exactly the prefix; unknownApp when none has it.
Result changeWatchedApp(const QString& bundlePrefix, QJsonObject& document,
                        const QList<WatchedApp>& whenAbsent,
                        const std::function<void(QJsonObject& entry)>& edit);

// Typed writers: update() with a prepared change.
void setAutoRecord(bool autoRecord, const QString& bundlePrefix, const QList<WatchedApp>& whenAbsent,
                   const QString& path = CorvanePaths::configFile(),
                   Validator validate = validateWithEmbeddedCLI, WriteCompletion completion = {});
void setSummaryBackend(const QString& backend, const QString& path = CorvanePaths::configFile(),
                       Validator validate = validateWithEmbeddedCLI, WriteCompletion completion = {});
// name: the key under "binaries" ("whisperCli", "nemoSpeech", or the binary's own name).
void setBinary(const QString& name, const QString& executablePath,
               const QString& path = CorvanePaths::configFile(), Validator validate = validateWithEmbeddedCLI,
               WriteCompletion completion = {});

// The text a write produces: pretty-printed, keys sorted, "/" not escaped.
QByteArray serialize(const QJsonObject& document);

} // namespace CorvaneConfig

} // namespace corvane
