#include "Support/Locks/LockOwner.h"

#include "Platform/FileStamp.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace corvane {

namespace {

// The longest text field accepted from disk: a path never exceeds PATH_MAX.
constexpr qsizetype maximumTextLength = 4096;

std::expected<std::optional<QString>, QString> optionalText(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        return std::unexpected(QStringLiteral("\"%1\" is not a string").arg(QLatin1String(key)));
    const QString text = value.toString();
    if (text.size() > maximumTextLength || text.contains(QChar(0)))
        return std::unexpected(QStringLiteral("\"%1\" is not a plausible text").arg(QLatin1String(key)));
    return text;
}

// A decimal 32-bit integer with at most one sign: the bare form of a lock file.
std::optional<std::int32_t> bareInteger(const QString& text) {
    qsizetype index = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-'))) {
        negative = text[0] == QLatin1Char('-');
        index = 1;
    }
    if (index >= text.size())
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (; index < text.size(); ++index) {
        const char16_t c = text[index].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace

bool LockOwner::hasVerifiableIdentity() const {
    return processStart && !processStart->isEmpty() && program && !program->isEmpty();
}

QJsonObject LockOwner::toJson() const {
    QJsonObject object{{QStringLiteral("pid"), pid}};
    if (processStart)
        object.insert(QStringLiteral("processStart"), *processStart);
    if (program)
        object.insert(QStringLiteral("program"), *program);
    if (token)
        object.insert(QStringLiteral("token"), *token);
    return object;
}

QByteArray LockOwner::encode() const {
    // Slashes occur only inside strings, so escaping them all keeps the JSON valid.
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact).replace("/", "\\/");
}

std::expected<LockOwner, QString> LockOwner::fromJson(const QJsonObject& object) {
    const QJsonValue pidValue = object.value(QLatin1String("pid"));
    if (!pidValue.isDouble())
        return std::unexpected(QStringLiteral("\"pid\" is missing or not a number"));
    const double number = pidValue.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number || number < 1 ||
        number > std::numeric_limits<std::int32_t>::max())
        return std::unexpected(QStringLiteral("\"pid\" is not a process identifier"));

    LockOwner owner;
    owner.pid = static_cast<std::int32_t>(number);
    for (auto [key, field] :
         {std::pair{"processStart", &LockOwner::processStart}, std::pair{"program", &LockOwner::program},
          std::pair{"token", &LockOwner::token}}) {
        auto text = optionalText(object, key);
        if (!text)
            return std::unexpected(text.error());
        owner.*field = std::move(*text);
    }
    return owner;
}

namespace LockFile {

Contents parse(const QByteArray& bytes) {
    const QString trimmed = QString::fromUtf8(bytes).trimmed();
    if (trimmed.isEmpty())
        return Contents::malformed();
    if (const auto pid = bareInteger(trimmed)) {
        if (*pid <= 0)
            return Contents::malformed();
        return Contents::of(LockOwner{.pid = *pid});
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Contents::malformed();
    auto owner = LockOwner::fromJson(document.object());
    if (!owner)
        return Contents::malformed();
    return Contents::of(std::move(*owner));
}

Contents read(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return Contents::missing();
    // Only a regular file is read: a directory is no lock, and a pipe or device could block the
    // reader or never end.
    if (!info.isFile())
        return Contents::malformed();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QFileInfo::exists(path) ? Contents::malformed() : Contents::missing();
    const QByteArray bytes = file.read(maximumSize + 1);
    if (bytes.size() > maximumSize || file.error() != QFileDevice::NoError)
        return Contents::malformed();
    return parse(bytes);
}

OwnerState liveness(const LockOwner& owner, const Lookup& lookup) {
    const std::optional<ProcessSnapshot> snapshot = lookup(owner.pid);
    if (!snapshot)
        return OwnerState::stale;
    if (!owner.hasVerifiableIdentity())
        return OwnerState::live;
    if (snapshot->processStart && snapshot->processStart != owner.processStart)
        return OwnerState::stale;
    if (snapshot->program && snapshot->program != owner.program)
        return OwnerState::stale;
    if (!snapshot->processStart || !snapshot->program)
        return OwnerState::unknown;
    return OwnerState::live;
}

OwnerState judge(const Contents& contents, std::optional<Date> lastTouched, const Lookup& lookup, Date now) {
    switch (contents.kind()) {
    case Contents::Kind::missing:
        return OwnerState::none;
    case Contents::Kind::malformed:
        if (lastTouched && secondsBetween(*lastTouched, now) < unreadableGraceSeconds)
            return OwnerState::unknown;
        return OwnerState::stale;
    case Contents::Kind::owner:
        break;
    }
    return liveness(*contents.owner(), lookup);
}

OwnerState judge(const QString& path, const Lookup& lookup, Date now) {
    const Contents contents = read(path);
    std::optional<Date> touched;
    if (contents.kind() == Contents::Kind::malformed)
        if (const auto stamp = fileStamp(path))
            touched = stamp->modified();
    return judge(contents, touched, lookup, now);
}

Lookup lookup(const ProcessInfo& processes) {
    return [&processes](std::int32_t pid) { return processes.snapshot(pid); };
}

} // namespace LockFile

namespace ProcessIdentity {

LockOwner describe(std::int32_t pid, const ProcessInfo& processes) {
    return LockOwner{
        .pid = pid, .processStart = processes.processStart(pid), .program = processes.program(pid)};
}

const LockOwner& current() {
    // A function-local static is initialised once even when threads race for it.
    static const LockOwner owner = describe(ProcessInfo::system().currentPid());
    return owner;
}

} // namespace ProcessIdentity

} // namespace corvane
