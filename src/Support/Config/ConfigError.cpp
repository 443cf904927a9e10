#include "Support/Config/ConfigError.h"

#include "Support/Foundation/L10n.h"

namespace corvane::CorvaneConfig {

QString WriteError::description() const {
    switch (kind) {
    case Kind::rejected:
        return L10n::text("This change was not saved: %@").replace(QLatin1String("%@"), payload);
    case Kind::unknownApp:
        return L10n::text("%@ is not in the watched apps list.").replace(QLatin1String("%@"), payload);
    case Kind::notAnObject:
        return L10n::text("config.json must contain a JSON object.");
    case Kind::missingCommandLineTool:
        return L10n::text("The Corvane command line tool is missing from the app bundle. Reinstall Corvane.");
    case Kind::changedTooOften:
        return L10n::text("config.json kept changing while Corvane was saving. Try again.");
    }
    return {};
}

SystemError SystemError::corruptFile() {
    return {Kind::corruptFile,
            L10n::text("The file couldn’t be opened because it isn’t in the correct format.")};
}

QString describe(const Error& error) {
    return std::visit([](const auto& value) { return value.description(); }, error);
}

} // namespace corvane::CorvaneConfig
