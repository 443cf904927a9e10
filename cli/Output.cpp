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
} // namespace

void event(const QJsonObject& object) {
    write(stdout, QJsonDocument(object).toJson(QJsonDocument::Compact));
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
