#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <expected>
#include <optional>

namespace corvane {

// Strict reading of one JSON object's members, as the call files and the configuration records are
// read: a missing or null required key and a value of the wrong type fail; an optional key that is
// absent or null is absent; keys nobody asks for are ignored. The first failure is kept (named by
// its key path and the types involved) and later reads return empty values.
class JsonReader {
public:
    explicit JsonReader(QJsonObject object, QString path = {});

    // The whole text as a JSON object, or why it is not one.
    static std::expected<QJsonObject, QString> document(const QByteArray& bytes);
    // A value that must be an object; path names it in the error.
    static std::expected<QJsonObject, QString> object(const QJsonValue& value, const QString& path = {});

    QString string(const char* key);
    std::optional<QString> optionalString(const char* key);
    std::optional<double> optionalNumber(const char* key);
    double number(const char* key, double whenAbsent);
    std::optional<bool> optionalBool(const char* key);
    bool boolean(const char* key, bool whenAbsent);
    QJsonObject object(const char* key);
    std::optional<QJsonObject> optionalObject(const char* key);
    std::optional<QJsonArray> optionalArray(const char* key);

    // A reader of the required object under key; hand it back to adopt() for its first failure.
    JsonReader nested(const char* key);
    void adopt(const JsonReader& child);

    // The key's path for errors of nested records: "detection.watchedApps".
    QString pathOf(const QString& key) const;

    void fail(QString message);
    bool failed() const { return error_.has_value(); }

    // value, or the first failure.
    template <class T> std::expected<T, QString> result(T value) const {
        if (error_)
            return std::unexpected(*error_);
        return value;
    }

private:
    std::optional<QJsonValue> present(const char* key, QJsonValue::Type type, const char* expected);

    QJsonObject object_;
    QString path_;
    std::optional<QString> error_;
};

// "a string", "a number", "null"…: how errors name a JSON value's type.
QString jsonTypeName(const QJsonValue& value);

} // namespace corvane
