#pragma once

#include "Support/Foundation/RawValue.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace corvane {

// The summary providers the user can choose. config.json never stores the choice itself, only
// the backend, the address and the key variable; the choice is derived back from those.
enum class SummaryService {
    claudeCode,
    codex,
    anthropic,
    openAI,
    gemini,
    openRouter,
    ollama,
    lmStudio,
    otherServer,
    off,
};

// The case name, also the service's id.
QString rawValue(SummaryService service);
template <> std::optional<SummaryService> fromRaw<SummaryService>(const QString& raw);

namespace SummaryServices {

// Every case, in picker order.
const std::array<SummaryService, 10>& allCases();

// The English picker text (shown through L10n).
QString title(SummaryService service);
// What "backend" of "summary" holds for the service.
QString backend(SummaryService service);
std::optional<QString> defaultBaseURL(SummaryService service);
// The environment variable that carries the service's API key.
std::optional<QString> keyVariable(SummaryService service);
// The model field's placeholder, already localized.
QString modelPlaceholder(SummaryService service);
// The provider is a server on the user's own computer and needs no key.
bool runsOnThisMac(SummaryService service);

// Every key variable some service has, without repeats, in ascending order.
QStringList everyKeyVariable();

// Maps a stored backend and address back to a provider.
SummaryService current(const QString& backend, const QString& baseURL);

// The address to store when the user switches to `choosing`; absent leaves "baseUrl" as it is.
std::optional<QString> address(SummaryService choosing, const QString& current);

// The address a fresh settings model shows: the OpenAI API's endpoint.
QString openAIBaseURL();

} // namespace SummaryServices

} // namespace corvane
