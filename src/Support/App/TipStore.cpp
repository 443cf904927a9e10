#include "Support/App/TipStore.h"

#include "Support/Foundation/AtomicFile.h"
#include "Support/Foundation/Log.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace corvane {

namespace {
QString storePath(const QString& folder) {
    return folder + QStringLiteral("/tips.json");
}
} // namespace

TipStore::TipStore(QString folder) : folder_(std::move(folder)) {
    QFile file(storePath(folder_));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) {
        Log::info(QStringLiteral("tips: ") + Log::value(file.fileName()) +
                  QStringLiteral(" is not a tip store, every tip counts as not shown"));
        return;
    }
    const QJsonObject counts = document.object();
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (it->isDouble() && it->toDouble() >= 0)
            counts_.insert(it.key(), int(std::min(it->toDouble(), 1e6)));
    }
}

std::expected<void, QString> TipStore::markShown(const QString& id) {
    counts_[id] = displayCount(id) + 1;
    return save();
}

std::expected<void, QString> TipStore::dismiss(const QString& id, int maximumDisplayCount) {
    counts_[id] = std::max(displayCount(id), maximumDisplayCount);
    return save();
}

std::expected<void, QString> TipStore::save() const {
    QJsonObject counts;
    for (auto it = counts_.begin(); it != counts_.end(); ++it)
        counts.insert(it.key(), it.value());
    const QString path = storePath(folder_);
    if (auto written = AtomicFile::write(path, QJsonDocument(counts).toJson(), AtomicFile::Links::follow);
        !written)
        return std::unexpected(path + QStringLiteral(": ") + written.error());
    return {};
}

} // namespace corvane
