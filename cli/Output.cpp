#include "Output.h"

#include <QJsonDocument>

#include <cstdio>

namespace corvane::cli::Output {

namespace {
void write(std::FILE* stream, QByteArray bytes) {
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}
bool jsonLines = false;
} // namespace

void setJson(bool json) {
    jsonLines = json;
}

bool json() {
    return jsonLines;
}

void event(const QJsonObject& object, const QString& inWords) {
    if (jsonLines)
        write(stdout, QJsonDocument(object).toJson(QJsonDocument::Compact));
    else if (!inWords.isEmpty())
        write(stdout, inWords.toUtf8());
}

void text(const QString& line) {
    write(stdout, line.toUtf8());
}

void note(const QString& line) {
    write(stderr, line.toUtf8());
}

int fail(const QString& sentence, int status) {
    note(sentence);
    return status;
}

} // namespace corvane::cli::Output
