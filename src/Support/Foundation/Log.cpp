#include "Support/Foundation/Log.h"

#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/SerialQueue.h"
#include "Support/Foundation/Timestamps.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::Log {

namespace {
constexpr off_t sizeCap = 5'000'000;

std::mutex sinkMutex;
SystemSink& systemSink() {
    static SystemSink sink;
    return sink;
}

SerialQueue& queue() {
    static SerialQueue logQueue(QStringLiteral("dev.tavlo.corvane.log"));
    return logQueue;
}
} // namespace

void setSystemSink(SystemSink sink) {
    std::lock_guard lock(sinkMutex);
    systemSink() = std::move(sink);
}

void write(const QString& level, const QString& message) {
    {
        std::lock_guard lock(sinkMutex);
        if (systemSink())
            systemSink()(level, message);
    }
    QString line = Timestamps::string(std::chrono::system_clock::now());
    line += QLatin1Char(' ') + level + QLatin1Char(' ') + message + QLatin1Char('\n');
    queue().async([line = std::move(line)] {
        append(line, CorvanePaths::logsDirectory() + QStringLiteral("/app.log"));
    });
}

QString value(const QString& text) {
    const auto needsEscape = [](QChar c) {
        const char16_t u = c.unicode();
        // C0, DEL, C1, the Unicode line breaks, and the directional controls, which can turn a
        // line around in a terminal; and the backslash that starts an escape.
        return u < 0x20 || u == 0x7f || u == '\\' || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029 ||
               (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
    };
    if (std::none_of(text.begin(), text.end(), needsEscape))
        return text;
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (!needsEscape(c)) {
            escaped += c;
            continue;
        }
        switch (c.unicode()) {
        case '\\':
            // Doubled, so that a name holding a backslash and an n never reads as an escaped break.
            escaped += QLatin1String("\\\\");
            break;
        case '\n':
            escaped += QLatin1String("\\n");
            break;
        case '\r':
            escaped += QLatin1String("\\r");
            break;
        case '\t':
            escaped += QLatin1String("\\t");
            break;
        default:
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
    }
    return escaped;
}

void append(const QString& text, const QString& filePath) {
    const QByteArray path = QFile::encodeName(filePath);
    if (::access(path.constData(), F_OK) != 0)
        QDir().mkpath(QFileInfo(filePath).absolutePath());
    // O_APPEND keeps writers of one file from overwriting each other's lines.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    struct stat info {};
    // Without a size there is nothing to test against the cap: append as it is.
    if (::fstat(fd, &info) == 0 && info.st_size > sizeCap)
        (void)::ftruncate(fd, 0);
    const QByteArray bytes = text.toUtf8();
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        data += written;
        left -= written;
    }
    ::close(fd);
}

void waitUntilWritten() {
    queue().sync([] {});
}

} // namespace corvane::Log
