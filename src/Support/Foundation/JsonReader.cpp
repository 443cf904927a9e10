#include "Support/Foundation/JsonReader.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace corvane {

QString jsonTypeName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a Boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

JsonReader::JsonReader(QJsonObject object, QString path)
    : object_(std::move(object)), path_(std::move(path)) {}

std::expected<QJsonObject, QString> JsonReader::document(const QByteArray& bytes) {
    QJsonParseError parseError;
    const auto document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return std::unexpected(
            QStringLiteral("not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
    if (!document.isObject())
        return std::unexpected(QStringLiteral("expected an object at the top level"));
    return document.object();
}

std::expected<QJsonObject, QString> JsonReader::object(const QJsonValue& value, const QString& path) {
    if (value.isObject())
        return value.toObject();
    const QString message = QStringLiteral("expected an object, found ") + jsonTypeName(value);
    return std::unexpected(path.isEmpty() ? message : path + QStringLiteral(": ") + message);
}

QString JsonReader::pathOf(const QString& key) const {
    return path_.isEmpty() ? key : path_ + QLatin1Char('.') + key;
}

void JsonReader::fail(QString message) {
    if (!error_)
        error_ = std::move(message);
}

std::optional<QJsonValue> JsonReader::present(const char* key, QJsonValue::Type type, const char* expected) {
    if (error_)
        return std::nullopt;
    const QJsonValue value = object_.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.type() != type) {
        fail(QStringLiteral("%1: expected %2, found %3")
                 .arg(pathOf(QLatin1String(key)), QLatin1String(expected), jsonTypeName(value)));
        return std::nullopt;
    }
    return value;
}

QString JsonReader::string(const char* key) {
    if (auto value = optionalString(key))
        return *value;
    fail(pathOf(QLatin1String(key)) + QStringLiteral(": missing"));
    return {};
}

std::optional<QString> JsonReader::optionalString(const char* key) {
    if (auto value = present(key, QJsonValue::String, "a string"))
        return value->toString();
    return std::nullopt;
}

std::optional<double> JsonReader::optionalNumber(const char* key) {
    // Qt keeps every JSON number as a double, so 95 reads as 95.0.
    if (auto value = present(key, QJsonValue::Double, "a number"))
        return value->toDouble();
    return std::nullopt;
}

double JsonReader::number(const char* key, double whenAbsent) {
    return optionalNumber(key).value_or(whenAbsent);
}

std::optional<bool> JsonReader::optionalBool(const char* key) {
    if (auto value = present(key, QJsonValue::Bool, "a Boolean"))
        return value->toBool();
    return std::nullopt;
}

bool JsonReader::boolean(const char* key, bool whenAbsent) {
    return optionalBool(key).value_or(whenAbsent);
}

QJsonObject JsonReader::object(const char* key) {
    if (auto value = optionalObject(key))
        return *value;
    fail(pathOf(QLatin1String(key)) + QStringLiteral(": missing"));
    return {};
}

std::optional<QJsonObject> JsonReader::optionalObject(const char* key) {
    if (auto value = present(key, QJsonValue::Object, "an object"))
        return value->toObject();
    return std::nullopt;
}

std::optional<QJsonArray> JsonReader::optionalArray(const char* key) {
    if (auto value = present(key, QJsonValue::Array, "an array"))
        return value->toArray();
    return std::nullopt;
}

JsonReader JsonReader::nested(const char* key) {
    return JsonReader(object(key), pathOf(QLatin1String(key)));
}

void JsonReader::adopt(const JsonReader& child) {
    if (child.error_)
        fail(*child.error_);
}

} // namespace corvane
