#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::TrashNeighbour {

// The call to select after `removed` leaves the list (display order, newest first): the one
// above it, or the second when the first was removed; none when it was alone or is not listed.
// The first equal identifier decides.
std::optional<QString> select(const QString& removed, const QStringList& ids);

} // namespace corvane::TrashNeighbour
