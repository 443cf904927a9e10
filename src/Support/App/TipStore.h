#pragma once

#include <QHash>
#include <QString>

#include <expected>

namespace corvane {

// Remembers how often each one-time tip was shown, as {"<tip id>": count} in tips.json inside its
// folder. Every change is written at once (atomically), so a second store on the same folder, in
// this or a later launch, sees it. A damaged file counts as empty. Main thread only.
class TipStore {
public:
    explicit TipStore(QString folder);

    const QString& folder() const { return folder_; }
    int displayCount(const QString& id) const { return counts_.value(id, 0); }
    // One more display of the tip.
    std::expected<void, QString> markShown(const QString& id);
    // Counts the tip as used up.
    std::expected<void, QString> dismiss(const QString& id, int maximumDisplayCount);

private:
    std::expected<void, QString> save() const;

    QString folder_;
    QHash<QString, int> counts_;
};

} // namespace corvane
