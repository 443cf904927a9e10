#pragma once

#include "Platform/Trash.h"

#include <QString>

#include <optional>

namespace corvane {

// A Trash that is a plain folder: items keep their name there, with " 2", " 3"… on a clash.
// A test can make the next move or restore fail with a message of its choosing.
class SimTrash final : public Trash {
public:
    explicit SimTrash(QString folder);

    std::expected<QString, QString> moveToTrash(const QString& path) override;
    std::expected<void, QString> restore(const QString& trashedPath, const QString& to) override;

    void failNextMove(QString message) { failMove_ = std::move(message); }
    void failNextRestore(QString message) { failRestore_ = std::move(message); }
    const QString& folder() const { return folder_; }

private:
    QString folder_;
    std::optional<QString> failMove_;
    std::optional<QString> failRestore_;
};

} // namespace corvane
