#pragma once

#include "Support/Desktop/OwnedChildren.h"

#include <QString>

#include <variant>

namespace corvane::CorvaneConfig {

// The command line tool refused a configuration; the reason is the tool's own message.
struct InvalidConfiguration {
    QString reason;
    QString description() const { return reason; }
    bool operator==(const InvalidConfiguration&) const = default;
};

// The errors of configuration writes.
struct WriteError {
    enum class Kind { rejected, unknownApp, notAnObject, missingCommandLineTool, changedTooOften };

    Kind kind;
    // The tool's reason (rejected) or the bundle prefix (unknownApp); empty otherwise.
    QString payload;

    static WriteError rejected(QString reason) { return {Kind::rejected, std::move(reason)}; }
    static WriteError unknownApp(QString bundlePrefix) { return {Kind::unknownApp, std::move(bundlePrefix)}; }
    static WriteError notAnObject() { return {Kind::notAnObject, {}}; }
    static WriteError missingCommandLineTool() { return {Kind::missingCommandLineTool, {}}; }
    static WriteError changedTooOften() { return {Kind::changedTooOften, {}}; }

    QString description() const;
    bool operator==(const WriteError&) const = default;
};

// A failure of the system underneath: a file, the JSON reader, the reply's decoding, a launch. The
// text is the system's (or the decoder's: which key, which type).
struct SystemError {
    enum class Kind { file, json, decoding, corruptFile, launch };

    Kind kind;
    QString text;

    static SystemError corruptFile();

    QString description() const { return text; }
    bool operator==(const SystemError&) const = default;
};

using Error = std::variant<InvalidConfiguration, WriteError, ChildLaunchRefusedError, SystemError>;

// The localized description a user may see.
QString describe(const Error& error);

} // namespace corvane::CorvaneConfig
