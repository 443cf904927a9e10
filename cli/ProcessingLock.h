#pragma once

#include <QByteArray>
#include <QString>

#include <expected>
#include <memory>

namespace corvane::cli {

// The tool's hold of a call folder's ".processing.lock": this process's identity, written so that
// only one tool run works on a folder at a time. A lock whose holder is gone is taken over; the
// file is removed again when the hold ends, unless another run has replaced it meanwhile.
class ProcessingLock {
public:
    enum class Refusal { held, unwritable };
    struct Refused {
        Refusal kind;
        QString message;
    };

    static std::expected<std::unique_ptr<ProcessingLock>, Refused> acquire(const QString& directory);

    ~ProcessingLock();
    ProcessingLock(const ProcessingLock&) = delete;
    ProcessingLock& operator=(const ProcessingLock&) = delete;

private:
    ProcessingLock(QString path, QByteArray contents)
        : path_(std::move(path)), contents_(std::move(contents)) {}

    QString path_;
    QByteArray contents_;
};

} // namespace corvane::cli
