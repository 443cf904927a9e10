#pragma once

#include "Support/Foundation/JsonReader.h"

#include <QJsonArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <expected>

namespace corvane::JsonArrays {

// A required array whose every element is read by `element` (a function from a QJsonValue and the
// element's path to std::expected<T, QString>). The first failure is kept in the reader.
template <class T, class Read> QList<T> required(JsonReader& reader, const char* key, Read element) {
    QList<T> values;
    const auto array = reader.optionalArray(key);
    if (reader.failed())
        return values;
    if (!array) {
        reader.fail(reader.pathOf(QLatin1String(key)) + QStringLiteral(": missing"));
        return values;
    }
    values.reserve(array->size());
    const QString base = reader.pathOf(QLatin1String(key));
    for (qsizetype i = 0; i < array->size(); ++i) {
        const QString path = base + u'[' + QString::number(i) + u']';
        auto value = element(array->at(i), path);
        if (!value) {
            reader.fail(value.error());
            return {};
        }
        values.append(std::move(*value));
    }
    return values;
}

inline std::expected<QString, QString> string(const QJsonValue& value, const QString& path) {
    if (value.isString())
        return value.toString();
    return std::unexpected(path + QStringLiteral(": expected a string, found ") + jsonTypeName(value));
}

inline QStringList strings(JsonReader& reader, const char* key) {
    // Only a failure names an element's path; an array of strings is taken as it is.
    if (const auto array = reader.optionalArray(key);
        !reader.failed() && array &&
        std::all_of(array->begin(), array->end(), [](const QJsonValue& v) { return v.isString(); })) {
        QStringList values;
        values.reserve(array->size());
        for (const QJsonValue& value : *array)
            values.append(value.toString());
        return values;
    }
    return required<QString>(reader, key, &string);
}

// An element that must be an object, read by `fromJson(QJsonObject, path)`.
template <class T, class FromJson> QList<T> objects(JsonReader& reader, const char* key, FromJson fromJson) {
    return required<T>(reader, key,
                       [&](const QJsonValue& value, const QString& path) -> std::expected<T, QString> {
                           auto object = JsonReader::object(value, path);
                           if (!object)
                               return std::unexpected(object.error());
                           return fromJson(*object, path);
                       });
}

} // namespace corvane::JsonArrays
