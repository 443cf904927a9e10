#include "Platform/BuildIdentity.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <elf.h>

#include <cstring>

namespace corvane::BuildIdentity {

namespace {

constexpr qint64 headerBytes = 1 << 20;

template <class T> bool readAt(const QByteArray& file, quint64 offset, T& out) {
    if (offset > quint64(file.size()) || sizeof(T) > quint64(file.size()) - offset)
        return false;
    std::memcpy(&out, file.constData() + offset, sizeof(T));
    return true;
}

std::optional<QString> buildIDInNotes(const QByteArray& file, quint64 offset, quint64 size) {
    if (offset > quint64(file.size()) || size > quint64(file.size()) - offset)
        return std::nullopt;
    const quint64 end = offset + size;
    auto align4 = [](quint64 n) { return (n + 3) & ~quint64(3); };
    while (offset + sizeof(Elf64_Nhdr) <= end) {
        Elf64_Nhdr note{};
        if (!readAt(file, offset, note))
            return std::nullopt;
        const quint64 name = offset + sizeof(note);
        const quint64 desc = name + align4(note.n_namesz);
        if (desc > end || note.n_descsz > end - desc)
            return std::nullopt;
        if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
            std::memcmp(file.constData() + name, "GNU", 4) == 0 && note.n_descsz > 0)
            return QString::fromLatin1(file.mid(qsizetype(desc), qsizetype(note.n_descsz)).toHex());
        offset = desc + align4(note.n_descsz);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> elfBuildID(const QByteArray& file) {
    Elf64_Ehdr header{};
    if (!readAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr))
        return std::nullopt;
    for (quint64 i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        if (!readAt(file, header.e_phoff + i * sizeof(Elf64_Phdr), segment))
            return std::nullopt;
        if (segment.p_type != PT_NOTE)
            continue;
        if (auto id = buildIDInNotes(file, segment.p_offset, segment.p_filesz))
            return id;
    }
    return std::nullopt;
}

std::optional<QString> of(const QString& executablePath) {
    QFile file(executablePath);
    if (executablePath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    const QString path = QFileInfo(executablePath).canonicalFilePath();
    const auto id = elfBuildID(bytes);
    const QString build =
        id ? QStringLiteral("build-id:") + *id
           : QStringLiteral("sha256:") +
                 QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    return QStringLiteral("dev.tavlo.corvane|") + path + QLatin1Char('|') + build;
}

std::optional<QString> current() {
    static const auto identity = of(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    return identity;
}

} // namespace corvane::BuildIdentity
