#pragma once

#include "Store/CallModels.h"

#include <QJsonObject>
#include <QString>

#include <expected>

namespace corvane::cli {

// A call's "meta.json" as the tool rewrites it: the whole object is kept (the recorder's keys too),
// only the keys the tool owns change, and each write replaces the file at once.
class CallMetaFile {
public:
    // Fails with a sentence when the file is missing or is no readable "meta.json".
    static std::expected<CallMetaFile, QString> open(const QString& folder);

    const QJsonObject& object() const { return object_; }
    const CallMeta& meta() const { return meta_; }

    void set(const QString& key, const QJsonValue& value) { object_.insert(key, value); }
    void remove(const QString& key) { object_.remove(key); }
    void setStatus(CallStatus status) { set(QStringLiteral("status"), rawValue(status)); }

    // Writes the object; fails with a sentence.
    std::expected<void, QString> save();

private:
    QString path_;
    QJsonObject object_;
    CallMeta meta_;
};

} // namespace corvane::cli
