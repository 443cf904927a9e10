#pragma once

#include "Support/Config/ConfigError.h"
#include "Support/Config/CorvaneConfig.h"

#include <QByteArray>
#include <QString>

#include <expected>

namespace corvane {

class OwnedChildren;

namespace CorvaneConfig {

struct ValidationOptions {
    // The watchdogs: SIGTERM to a tool still running this long after its launch, SIGKILL later.
    double terminateAfterSeconds = 5.0;
    double killAfterSeconds = 6.0;
    OwnedChildren* children = nullptr; // null: OwnedChildren::shared()
};

// Has the tool judge a candidate document ("config validate <candidate> --json"), through a
// candidate file in the temporary folder that is gone afterwards. Blocks until the tool has exited,
// about six seconds at most; never call it on the main thread. Anything the tool wrote on standard
// error goes to setup.log. A refusal is InvalidConfiguration with the tool's reason.
std::expected<ValidatedConfig, Error> validate(const QByteArray& candidate, const QString& cli,
                                               const ValidationOptions& options = {});

// validate() with the bundled tool, the result dropped; a refusal becomes WriteError::rejected, and
// a missing tool WriteError::missingCommandLineTool. The validator every writer uses by default.
std::expected<void, Error> validateWithEmbeddedCLI(const QByteArray& candidate);

} // namespace CorvaneConfig

} // namespace corvane
