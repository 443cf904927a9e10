#include "UI/ViewModels/Calls/TrashNeighbour.h"

namespace corvane::TrashNeighbour {

std::optional<QString> select(const QString& removed, const QStringList& ids) {
    const qsizetype at = ids.indexOf(removed);
    if (at < 0)
        return std::nullopt;
    if (at > 0)
        return ids[at - 1];
    if (ids.size() > 1)
        return ids[1];
    return std::nullopt;
}

} // namespace corvane::TrashNeighbour
