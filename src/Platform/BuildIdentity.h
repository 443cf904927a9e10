#pragma once

#include <QString>

#include <optional>

namespace corvane::BuildIdentity {

// What tells this exact build apart: the application's identifier, the executable's path and its
// ELF build id ("build-id:<hex>"), or, for an executable without one, "sha256:<hex>" of its bytes.
// A rebuilt or moved application gets another identity. Absent when the executable cannot be read.
std::optional<QString> current();
// The same for any executable file.
std::optional<QString> of(const QString& executablePath);
// The GNU build id note of an ELF file, in lower-case hex; absent when it has none.
std::optional<QString> elfBuildID(const QByteArray& file);

} // namespace corvane::BuildIdentity
