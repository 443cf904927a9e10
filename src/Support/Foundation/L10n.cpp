#include "Support/Foundation/L10n.h"

#include "Support/Foundation/OutsideText.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvane::L10n {

namespace {
const QJsonObject& entries() {
    static const QJsonObject loaded = [] {
        QFile file(QStringLiteral(":/corvane/strings.json"));
        if (!file.open(QIODevice::ReadOnly))
            return QJsonObject();
        return QJsonDocument::fromJson(file.readAll()).object();
    }();
    return loaded;
}

const QHash<QString, QString>& table() {
    static const QHash<QString, QString> loaded = [] {
        QHash<QString, QString> result;
        const auto& object = entries();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.value().isString())
                result.insert(it.key(), it.value().toString());
        }
        return result;
    }();
    return loaded;
}
std::function<QString(const QString&)>& transform() {
    static std::function<QString(const QString&)> current;
    return current;
}

QString transformed(const QString& text) {
    return transform() ? transform()(text) : text;
}
} // namespace

void setTestTransform(std::function<QString(const QString&)> next) {
    transform() = std::move(next);
}

QString text(const QString& english) {
    const auto& strings = table();
    auto it = strings.find(english);
    return transformed(it == strings.end() ? english : it.value());
}

QString text(const char* english) {
    return text(QString::fromUtf8(english));
}

QString filled(const char* format, const QStringList& values) {
    const QString text = L10n::text(format);
    QString result;
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size() && text[i + 1] == QLatin1Char('@')) {
            result += OutsideText::isolated(values.value(next++));
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

QString count(const char* key, long long number) {
    const QString english = QString::fromUtf8(key);
    QString format = english;
    const QJsonValue entry = entries().value(english);
    if (entry.isString()) {
        format = entry.toString();
    } else if (entry.isObject()) {
        // English plural rules; the table names the forms it has.
        const QJsonObject forms = entry.toObject();
        const QString form = number == 1 ? QStringLiteral("one") : QStringLiteral("other");
        format = forms.value(form).toString(forms.value(QStringLiteral("other")).toString(english));
    }
    return transformed(format).replace(QLatin1String("%lld"), QString::number(number));
}

} // namespace corvane::L10n
