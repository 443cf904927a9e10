#pragma once

#include <QString>

#include <optional>

namespace corvane {

// Enumerations with raw texts give `QString rawValue(E)` as an overload next to the type, and
// specialize this template: fromRaw<E>(text) is the exact, case-sensitive reading of a raw value.
template <class E> std::optional<E> fromRaw(const QString& raw);

} // namespace corvane
