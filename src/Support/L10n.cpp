#include "Support/L10n.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvane::L10n {

namespace {
const QHash<QString, QString>& table() {
    static const QHash<QString, QString> loaded = [] {
        QHash<QString, QString> result;
        QFile file(QStringLiteral(":/corvane/strings.json"));
        if (!file.open(QIODevice::ReadOnly))
            return result;
        const auto object = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.value().isString())
                result.insert(it.key(), it.value().toString());
        }
        return result;
    }();
    return loaded;
}
} // namespace

QString text(const QString& english) {
    const auto& strings = table();
    auto it = strings.find(english);
    return it == strings.end() ? english : it.value();
}

QString text(const char* english) {
    return text(QString::fromUtf8(english));
}

} // namespace corvane::L10n
