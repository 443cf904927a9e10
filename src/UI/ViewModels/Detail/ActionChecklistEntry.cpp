#include "UI/ViewModels/Detail/ActionChecklistEntry.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>

namespace corvane {

QString ActionChecklistEntry::id() const {
    switch (kind) {
    case Kind::owner:
        return QStringLiteral("owner:") + owner;
    case Kind::completed:
        return QStringLiteral("completed");
    case Kind::item:
        break;
    }
    const QString base = QStringLiteral("item:") + item.id();
    return occurrence == 0 ? base : base + u'#' + QString::number(occurrence + 1);
}

QList<ActionChecklistEntry> ActionChecklistEntry::ordered(const QList<CallSummary::ActionItem>& items,
                                                          const QString& ownerName,
                                                          const QSet<QString>& completed) {
    const QString unassigned = QStringLiteral("Unassigned");
    QList<ActionChecklistEntry> lines;
    QList<ActionChecklistEntry> open;
    QList<ActionChecklistEntry> done;
    QHash<QString, int> seen;
    QStringList owners;
    for (int i = 0; i < items.size(); ++i) {
        ActionChecklistEntry line{Kind::item, {}, items[i], i, seen[items[i].id()]++};
        if (completed.contains(items[i].id())) {
            done.append(line);
        } else {
            open.append(line);
            if (!owners.contains(items[i].owner))
                owners.append(items[i].owner);
        }
    }

    // The C locale's collator knows no numbers; English stands in for it.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(owners.begin(), owners.end(), [&](const QString& a, const QString& b) {
        if (a == ownerName)
            return true;
        if (b == ownerName)
            return false;
        if (a == unassigned)
            return false;
        if (b == unassigned)
            return true;
        return collator.compare(a, b) < 0;
    });

    for (const QString& owner : owners) {
        lines.append({Kind::owner, owner, {}, -1, 0});
        for (const auto& line : open)
            if (line.item.owner == owner)
                lines.append(line);
    }
    if (!done.isEmpty()) {
        lines.append({Kind::completed, {}, {}, -1, 0});
        lines.append(done);
    }
    return lines;
}

} // namespace corvane
