#include "Audio/CafRepair.h"

#include "Support/Foundation/L10n.h"

#include "Platform/FileStamp.h"

#include <QFile>

#include <array>
#include <cstring>
#include <optional>

#include <unistd.h>

namespace corvane::CafRepair {

namespace {

constexpr qint64 fileHeaderSize = 8;   // "caff", version, flags
constexpr qint64 chunkHeaderSize = 12; // type, 64-bit size
constexpr qint64 editCountSize = 4;    // at the start of the data chunk
constexpr std::int64_t unknownSize = -1;

std::uint64_t bigEndian(const char* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | std::uint8_t(bytes[i]);
    return value;
}

struct Chunk {
    QByteArray type;
    qint64 offset = 0;     // of its header
    std::int64_t size = 0; // as declared
};

std::optional<Chunk> readChunk(QFile& file, qint64 offset) {
    if (!file.seek(offset))
        return std::nullopt;
    const QByteArray header = file.read(chunkHeaderSize);
    if (header.size() != chunkHeaderSize)
        return std::nullopt;
    return Chunk{header.left(4), offset, std::int64_t(bigEndian(header.constData() + 4, 8))};
}

// A chunk that other writers put after the audio; used to tell such a chunk from audio bytes.
bool knownType(const QByteArray& type) {
    static const std::array<const char*, 14> types{"free", "info", "pakt", "uuid", "chan", "kuki", "strg",
                                                   "mark", "regn", "inst", "midi", "ovvw", "peak", "umid"};
    for (const char* known : types)
        if (type == known)
            return true;
    return false;
}

bool wellFormedChunkAt(QFile& file, qint64 offset, qint64 length) {
    auto chunk = readChunk(file, offset);
    return chunk && knownType(chunk->type) && chunk->size >= 0 &&
           chunk->size <= length - offset - chunkHeaderSize;
}

QString damaged() {
    return L10n::text("The track is not a readable CAF file");
}

} // namespace

std::expected<Result, QString> repair(const QString& path) {
    // A track behind a link is someone else's file: it is never rewritten.
    const auto fd = openWithoutFollowingLinks(path, true);
    if (!fd)
        return std::unexpected(L10n::text("The track cannot be opened: ") + fd.error());
    QFile file;
    if (!file.open(*fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle))
        return std::unexpected(L10n::text("The track cannot be opened: ") + file.errorString());
    const qint64 length = file.size();
    const QByteArray header = file.read(fileHeaderSize);
    if (header.size() != fileHeaderSize || !header.startsWith("caff") ||
        bigEndian(header.constData() + 4, 2) != 1)
        return std::unexpected(damaged());

    std::int64_t bytesPerFrame = 0;
    for (qint64 offset = fileHeaderSize;;) {
        auto chunk = readChunk(file, offset);
        if (!chunk)
            return std::unexpected(L10n::text("The track has no audio data"));
        const qint64 bodyStart = offset + chunkHeaderSize;
        if (chunk->type == "desc") {
            const QByteArray desc = file.read(32);
            if (desc.size() != 32)
                return std::unexpected(damaged());
            bytesPerFrame = std::int64_t(bigEndian(desc.constData() + 16, 4)) /
                            std::max<std::int64_t>(1, std::int64_t(bigEndian(desc.constData() + 20, 4)));
        }
        if (chunk->type != "data") {
            if (chunk->size < 0 || chunk->size > length - bodyStart)
                return std::unexpected(damaged());
            offset = bodyStart + chunk->size;
            continue;
        }
        if (bytesPerFrame <= 0)
            return std::unexpected(damaged());

        const qint64 available = length - bodyStart;
        // A size beyond the file is as good as unknown, and adding it could overflow.
        const qint64 declaredEnd =
            chunk->size == unknownSize || chunk->size > available ? -1 : bodyStart + chunk->size;
        const bool intact =
            chunk->size >= editCountSize &&
            (declaredEnd == length || (declaredEnd < length && wellFormedChunkAt(file, declaredEnd, length)));
        if (intact)
            return Result{(chunk->size - editCountSize) / bytesPerFrame, false};

        const std::int64_t audioBytes =
            std::max<qint64>(0, available - editCountSize) / bytesPerFrame * bytesPerFrame;
        const qint64 newLength = bodyStart + editCountSize + audioBytes;
        if (!file.resize(newLength))
            return std::unexpected(L10n::text("The track cannot be repaired: ") + file.errorString());
        std::array<char, 8> size{};
        const std::uint64_t newSize = std::uint64_t(editCountSize + audioBytes);
        for (int i = 0; i < 8; ++i)
            size[i] = char((newSize >> (56 - 8 * i)) & 0xff);
        if (!file.seek(offset + 4) || file.write(size.data(), size.size()) != qint64(size.size()) ||
            !file.flush())
            return std::unexpected(L10n::text("The track cannot be repaired: ") + file.errorString());
        ::fsync(file.handle());
        return Result{audioBytes / bytesPerFrame, true};
    }
}

} // namespace corvane::CafRepair
