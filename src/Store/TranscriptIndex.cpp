#include "Store/TranscriptIndex.h"

#include "Platform/FolderFiles.h"
#include "Store/Cesu8.h"
#include "Store/ContentHash.h"
#include "Store/TextFolding.h"
#include "Store/TranscriptLines.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>
#include <string.h>

namespace corvane {

namespace {

// The layout, version 1:
//   header: "CORVTIX\n", u32 version, u32 key length, the key (UTF-8), u64 hash of all before it.
//   records, appended: a head of fixed size, the call's name, a stamp block and the payload.
//   An entry's payload: its folded region, then its details. The folded region, which a search
//   scans, is every speaker's folded name and then every segment's folded text, each followed by
//   0xFF (never a byte of the encoding below, so a hit never spans two). The details are every
//   speaker's name as shown, then for every segment its speaker's number and its way back from the
//   folded text (TextFolding::foldReversibly).
// Folded texts are stored as Cesu8.h says. Integers are little-endian; counts inside the details
// are variable-length.
constexpr char magic[8] = {'C', 'O', 'R', 'V', 'T', 'I', 'X', '\n'};
constexpr std::uint32_t version = 1;
constexpr std::uint32_t recordMagic = 0x31585443; // "CTX1"
constexpr std::uint32_t entryKind = 1;
constexpr std::uint32_t removalKind = 2;
constexpr std::int64_t headBytes = 72;
constexpr std::int64_t stampBytes = 24;
constexpr std::uint32_t longestName = 4096;
constexpr char separator = char(0xFF);
// A search reads the file this much at a time, and new entries are written this much at a time.
constexpr std::int64_t chunkBytes = 1 << 20;
// Dead records are dropped once they are this many and outweigh the live ones.
constexpr std::int64_t wasteWorthCompacting = 4 << 20;
// The SQLite index of earlier versions, removed when found beside the file.
constexpr const char* formerIndex = "search-index.sqlite";

void put32(QByteArray& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

void put64(QByteArray& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

std::uint32_t get32(const char* p) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | std::uint8_t(p[i]);
    return value;
}

std::uint64_t get64(const char* p) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | std::uint8_t(p[i]);
    return value;
}

QByteArray foldedBytes(QStringView text) {
    QByteArray bytes;
    Cesu8::append(bytes, text);
    return bytes;
}

QByteArray stampBlock(const TranscriptIndex::Stamp& stamp, bool settled, std::uint64_t headHash) {
    QByteArray block;
    put64(block, std::uint64_t(stamp.modifiedNanos));
    put32(block, settled ? 1 : 0);
    put32(block, 0);
    put64(block, ContentHash::of(block) ^ headHash);
    return block;
}

QByteArray head(std::uint32_t kind, const QByteArray& name, std::uint32_t speakers, std::uint32_t units,
                std::int64_t payloadBytes, std::int64_t foldedBytes, std::int64_t contentSize,
                std::uint64_t contentHash, std::uint64_t payloadHash) {
    QByteArray out;
    out.reserve(headBytes + name.size());
    put32(out, recordMagic);
    put32(out, kind);
    put32(out, std::uint32_t(name.size()));
    put32(out, speakers);
    put32(out, units);
    put32(out, 0);
    put64(out, std::uint64_t(payloadBytes));
    put64(out, std::uint64_t(foldedBytes));
    put64(out, std::uint64_t(contentSize));
    put64(out, contentHash);
    put64(out, payloadHash);
    QByteArray hashed = out + name;
    put64(out, ContentHash::of(hashed));
    out.append(name);
    return out;
}

QByteArray encodeRecord(const QString& call, const TranscriptIndex::Stamp& stamp, bool settled,
                        std::int64_t contentSize, std::uint64_t contentHash,
                        const TranscriptLines& transcript) {
    QList<QString> speakers;
    QHash<QString, std::uint32_t> speakerNumbers;
    QByteArray folded;
    QByteArray details;
    std::int64_t textBytes = 0;
    for (const auto& line : transcript.lines) {
        textBytes += line.text.size();
        if (!speakerNumbers.contains(line.speaker)) {
            speakerNumbers.insert(line.speaker, std::uint32_t(speakers.size()));
            speakers.append(line.speaker);
        }
    }
    folded.reserve(textBytes + transcript.lines.size() + 64);
    for (const QString& speaker : speakers) {
        Cesu8::append(folded, TextFolding::folded(speaker));
        folded.append(separator);
        const QByteArray shown = speaker.toUtf8();
        Cesu8::appendNumber(details, std::uint64_t(shown.size()));
        details.append(shown);
    }
    QByteArray restore;
    for (const auto& line : transcript.lines) {
        restore.clear();
        TextFolding::foldReversiblyAsCesu8(line.text, folded, restore);
        folded.append(separator);
        Cesu8::appendNumber(details, speakerNumbers.value(line.speaker));
        Cesu8::appendNumber(details, std::uint64_t(restore.size()));
        details.append(restore);
    }
    const std::int64_t foldedSize = folded.size();
    folded.append(details);
    const QByteArray name = call.toUtf8();
    QByteArray record =
        head(entryKind, name, std::uint32_t(speakers.size()), std::uint32_t(transcript.lines.size()),
             folded.size(), foldedSize, contentSize, contentHash, ContentHash::of(folded));
    const std::uint64_t headHash = get64(record.constData() + headBytes - 8);
    record.append(stampBlock(stamp, settled, headHash));
    record.append(folded);
    return record;
}

QString foldingVersion() {
    // Folding follows the Unicode tables of the Qt it runs on.
    return QStringLiteral("qt %1, unicode %2")
        .arg(QLatin1String(qVersion()))
        .arg(int(QChar::currentUnicodeVersion()));
}

} // namespace

TranscriptIndex::Outcome TranscriptIndex::prepare(const Job& job) {
    Outcome outcome;
    outcome.call = job.call;
    outcome.generation = job.generation;
    const auto before = job.seen ? job.seen : fileStamp(job.path);
    if (!before)
        return outcome;
    const auto bytes = readWholeFile(job.path);
    const auto after = fileStamp(job.path);
    const FileStamp& seen = after ? *after : *before;
    outcome.stamp = {seen.size, seen.modifiedNanos};
    // A file written while it was read is confirmed again next time.
    outcome.settled = bytes && after && after->size == before->size &&
                      after->modifiedNanos == before->modifiedNanos && seen.modifiedNanos < job.settledBefore;
    const QByteArray contents = bytes.value_or(QByteArray());
    const std::uint64_t hash = ContentHash::of(contents);
    if (bytes && job.knownHash && *job.knownHash == hash && job.knownSize == contents.size()) {
        outcome.kind = Outcome::Kind::confirmed;
        return outcome;
    }
    outcome.kind = Outcome::Kind::indexed;
    outcome.unexpected = job.knownHash && job.knownSize == seen.size;
    const TranscriptLines lines = bytes ? TranscriptLines::read(*bytes, job.others) : TranscriptLines{};
    outcome.record = encodeRecord(job.call, outcome.stamp, outcome.settled, contents.size(), hash, lines);
    return outcome;
}

TranscriptIndex::TranscriptIndex(QString path)
    : path_(std::move(path)), others_(L10n::text("Others")),
      key_(others_ + QLatin1Char('\n') + foldingVersion()) {
    if (path_.isEmpty() || !open(path_)) {
        if (!path_.isEmpty())
            Log::error(QStringLiteral("The search index %1 cannot be used; searching with a temporary one")
                           .arg(Log::value(path_)));
        openTemporary();
    }
}

TranscriptIndex::~TranscriptIndex() {
    write();
}

std::int64_t TranscriptIndex::fileSize() {
    write();
    return file_ ? file_->size() : 0;
}

void TranscriptIndex::flush() {
    write();
    unwritten_ = QByteArray();
}

bool TranscriptIndex::write() {
    if (unwritten_.isEmpty() || !file_)
        return true;
    const bool ok = file_->seek(written_) && file_->write(unwritten_) == unwritten_.size();
    written_ += unwritten_.size();
    // Kept at its size for the next entries: a build writes many.
    unwritten_.resize(0);
    if (!ok)
        fail(QStringLiteral("adding entries"));
    return ok;
}

bool TranscriptIndex::open(const QString& path) {
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString former =
            info.absolutePath() + QLatin1Char('/') + QLatin1String(formerIndex) + QLatin1String(suffix);
        if (former != info.absoluteFilePath() && QFileInfo::exists(former))
            QFile::remove(former);
    }
    file_ = std::make_unique<QFile>(path);
    if (!file_->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        file_.reset();
        return false;
    }
    onDisk_ = true;
    return load() || startAfresh();
}

bool TranscriptIndex::openTemporary() {
    auto temporary =
        std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/corvane-search-XXXXXX"));
    onDisk_ = false;
    if (!temporary->open()) {
        file_.reset();
        entries_.clear();
        return false;
    }
    file_ = std::move(temporary);
    return startAfresh();
}

bool TranscriptIndex::startAfresh() {
    entries_.clear();
    byOffsetIsCurrent_ = false;
    deadBytes_ = 0;
    liveBytes_ = 0;
    if (!file_ || !file_->resize(0))
        return false;
    QByteArray header(magic, sizeof magic);
    put32(header, version);
    const QByteArray key = key_.toUtf8();
    put32(header, std::uint32_t(key.size()));
    header.append(key);
    put64(header, ContentHash::of(header));
    headerBytes_ = header.size();
    unwritten_.clear();
    written_ = header.size();
    return file_->seek(0) && file_->write(header) == header.size();
}

bool TranscriptIndex::load() {
    const std::int64_t size = file_->size();
    file_->seek(0);
    const QByteArray start = file_->read(16);
    if (start.size() < 16 || std::memcmp(start.constData(), magic, sizeof magic) != 0 ||
        get32(start.constData() + 8) != version)
        return false;
    const std::uint32_t keyBytes = get32(start.constData() + 12);
    if (keyBytes > longestName)
        return false;
    const QByteArray rest = file_->read(keyBytes + 8);
    if (rest.size() != qsizetype(keyBytes + 8) || rest.left(keyBytes) != key_.toUtf8() ||
        get64(rest.constData() + keyBytes) != ContentHash::of(start + rest.left(keyBytes)))
        return false;
    headerBytes_ = 16 + keyBytes + 8;

    std::int64_t at = headerBytes_;
    while (at + headBytes <= size) {
        file_->seek(at);
        const QByteArray fixed = file_->read(headBytes);
        if (fixed.size() != headBytes || get32(fixed.constData()) != recordMagic)
            break;
        const char* h = fixed.constData();
        const std::uint32_t kind = get32(h + 4);
        const std::uint32_t nameBytes = get32(h + 8);
        const auto payloadBytes = std::int64_t(get64(h + 24));
        const auto folded = std::int64_t(get64(h + 32));
        if ((kind != entryKind && kind != removalKind) || nameBytes > longestName || payloadBytes < 0 ||
            folded < 0 || folded > payloadBytes || payloadBytes > size)
            break;
        const std::int64_t length = headBytes + nameBytes + stampBytes + payloadBytes;
        if (at + length > size)
            break;
        const QByteArray name = file_->read(nameBytes);
        const QByteArray stamp = file_->read(stampBytes);
        const std::uint64_t headHash = get64(h + 64);
        if (name.size() != qsizetype(nameBytes) || stamp.size() != stampBytes ||
            ContentHash::of(fixed.left(headBytes - 8) + name) != headHash)
            break;
        buffer_ = file_->read(payloadBytes);
        if (buffer_.size() != payloadBytes || ContentHash::of(buffer_) != get64(h + 56))
            break;
        const QString call = QString::fromUtf8(name);
        if (const auto old = entries_.constFind(call); old != entries_.constEnd()) {
            deadBytes_ += old->length;
            liveBytes_ -= old->length;
            entries_.erase(old);
        }
        if (kind == removalKind) {
            deadBytes_ += length;
        } else {
            Entry entry = entryFromHead(h, at);
            // A stamp block cut short by a crash leaves the entry to be confirmed by its hash.
            if (ContentHash::of(stamp.left(16)) == (get64(stamp.constData() + 16) ^ headHash)) {
                entry.stamp.modifiedNanos = std::int64_t(get64(stamp.constData()));
                entry.settled = get32(stamp.constData() + 8) == 1;
            } else {
                entry.stamp.modifiedNanos = -1;
            }
            entries_.insert(call, entry);
            liveBytes_ += length;
        }
        at += length;
    }
    buffer_.clear();
    buffer_.squeeze();
    if (at < size) {
        Log::error(QStringLiteral("The search index %1 ended in a damaged entry; it is indexed again")
                       .arg(Log::value(path_)));
        if (!file_->resize(at))
            return false;
    }
    unwritten_.clear();
    written_ = at;
    byOffsetIsCurrent_ = false;
    compactIfWasteful();
    return file_ != nullptr;
}

TranscriptIndex::Freshness TranscriptIndex::freshness(const QString& call,
                                                      const std::optional<FileStamp>& now) const {
    const auto entry = entries_.constFind(call);
    if (!now)
        return entry == entries_.constEnd() ? Freshness::current : Freshness::stale;
    if (entry == entries_.constEnd() || entry->stamp.size != now->size)
        return Freshness::stale;
    if (entry->settled && entry->stamp.modifiedNanos == now->modifiedNanos)
        return Freshness::current;
    return Freshness::unconfirmed;
}

TranscriptIndex::Job TranscriptIndex::job(const QString& call, const QString& path,
                                          std::int64_t settledBefore) const {
    Job job{call, path, std::nullopt, -1, others_, settledBefore, std::nullopt, 0};
    if (const auto entry = entries_.constFind(call); entry != entries_.constEnd()) {
        job.knownHash = entry->contentHash;
        job.knownSize = entry->stamp.size;
    }
    return job;
}

bool TranscriptIndex::append(const QByteArray& bytes, std::int64_t& offset) {
    if (!file_)
        return false;
    offset = written_ + unwritten_.size();
    if (unwritten_.capacity() < chunkBytes + bytes.size())
        unwritten_.reserve(chunkBytes + bytes.size());
    unwritten_.append(bytes);
    return unwritten_.size() < chunkBytes || write();
}

void TranscriptIndex::fail(const QString& what) {
    Log::error(
        QStringLiteral("Writing the search index failed (%1); searching with a temporary one").arg(what));
    ++losses_;
    if (onDisk_ || !file_)
        openTemporary();
    else
        startAfresh();
}

TranscriptIndex::Entry TranscriptIndex::entryFromHead(const char* h, std::int64_t offset) {
    Entry entry;
    const std::uint32_t nameBytes = get32(h + 8);
    entry.offset = offset;
    entry.payloadBytes = std::int64_t(get64(h + 24));
    entry.length = headBytes + nameBytes + stampBytes + entry.payloadBytes;
    entry.stampOffset = offset + headBytes + nameBytes;
    entry.payloadOffset = entry.stampOffset + stampBytes;
    entry.foldedBytes = std::int64_t(get64(h + 32));
    entry.speakers = get32(h + 12);
    entry.units = get32(h + 16);
    entry.stamp.size = std::int64_t(get64(h + 40));
    entry.contentHash = get64(h + 48);
    entry.headHash = get64(h + 64);
    return entry;
}

void TranscriptIndex::restamp(Entry& entry, const Stamp& stamp, bool settled) {
    if (entry.stamp == stamp && entry.settled == settled)
        return;
    const QByteArray block = stampBlock(stamp, settled, entry.headHash);
    if (!write())
        return;
    if (!file_->seek(entry.stampOffset) || file_->write(block) != block.size())
        return fail(QStringLiteral("restamping"));
    entry.stamp = stamp;
    entry.settled = settled;
}

bool TranscriptIndex::apply(const Outcome& outcome) {
    if (!file_)
        return false;
    const auto existing = entries_.find(outcome.call);
    // Prepared from an older job than the entry's: the file was read again since.
    if (existing != entries_.end() && outcome.generation < existing->generation)
        return false;
    switch (outcome.kind) {
    case Outcome::Kind::absent: {
        const bool had = existing != entries_.end();
        remove(outcome.call);
        return had;
    }
    case Outcome::Kind::confirmed:
        if (existing == entries_.end())
            return false;
        existing->generation = outcome.generation;
        restamp(*existing, outcome.stamp, outcome.settled);
        return false;
    case Outcome::Kind::indexed:
        break;
    }
    const QByteArray& record = outcome.record;
    if (record.size() < headBytes + stampBytes)
        return false;
    const char* h = record.constData();
    const std::uint64_t contentHash = get64(h + 48);
    // The same contents indexed twice (a search and the build both reached the call): a new stamp.
    if (existing != entries_.end() && existing->contentHash == contentHash &&
        existing->stamp.size == std::int64_t(get64(h + 40)) && existing->headHash == get64(h + 64)) {
        existing->generation = outcome.generation;
        restamp(*existing, outcome.stamp, outcome.settled);
        return false;
    }
    std::int64_t offset = 0;
    // A failed write has started a temporary index already.
    if (!append(record, offset))
        return true;
    Entry entry = entryFromHead(h, offset);
    entry.stamp.modifiedNanos = outcome.stamp.modifiedNanos;
    entry.settled = outcome.settled;
    entry.generation = outcome.generation;
    if (existing != entries_.end()) {
        deadBytes_ += existing->length;
        liveBytes_ -= existing->length;
        *existing = entry;
    } else {
        entries_.insert(outcome.call, entry);
    }
    liveBytes_ += entry.length;
    byOffsetIsCurrent_ = false;
    compactIfWasteful();
    return true;
}

void TranscriptIndex::writeRemoval(const QString& call) {
    const QByteArray name = call.toUtf8();
    QByteArray record = head(removalKind, name, 0, 0, 0, 0, 0, 0, ContentHash::of(QByteArray()));
    record.append(stampBlock({}, false, get64(record.constData() + headBytes - 8)));
    std::int64_t offset = 0;
    if (append(record, offset))
        deadBytes_ += record.size();
}

void TranscriptIndex::remove(const QString& call) {
    const auto entry = entries_.constFind(call);
    if (entry == entries_.constEnd())
        return;
    deadBytes_ += entry->length;
    liveBytes_ -= entry->length;
    entries_.erase(entry);
    byOffsetIsCurrent_ = false;
    writeRemoval(call);
}

void TranscriptIndex::retain(const QSet<QString>& calls) {
    QList<QString> gone;
    for (auto it = entries_.constBegin(); it != entries_.constEnd(); ++it)
        if (!calls.contains(it.key()))
            gone.append(it.key());
    for (const QString& call : gone)
        remove(call);
    compactIfWasteful();
}

void TranscriptIndex::compactIfWasteful() {
    if (!file_ || deadBytes_ < wasteWorthCompacting || deadBytes_ < liveBytes_ || !write())
        return;
    // The live entries, in their order, into a new file that then takes the old one's place.
    std::unique_ptr<QFileDevice> out;
    if (onDisk_)
        out = std::make_unique<QSaveFile>(path_);
    else
        out = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/corvane-search-XXXXXX"));
    const bool opened = onDisk_ ? out->open(QIODevice::WriteOnly) : static_cast<QTemporaryFile&>(*out).open();
    if (!opened)
        return;
    std::vector<Entry*> order;
    order.reserve(entries_.size());
    for (Entry& entry : entries_)
        order.push_back(&entry);
    std::sort(order.begin(), order.end(),
              [](const Entry* a, const Entry* b) { return a->offset < b->offset; });
    file_->seek(0);
    QByteArray bytes = file_->read(headerBytes_);
    bool written = bytes.size() == headerBytes_ && out->write(bytes) == bytes.size();
    std::vector<std::int64_t> moved;
    moved.reserve(order.size());
    std::int64_t at = headerBytes_;
    for (const Entry* entry : order) {
        if (!written)
            break;
        moved.push_back(at);
        file_->seek(entry->offset);
        bytes = file_->read(entry->length);
        written = bytes.size() == entry->length && out->write(bytes) == entry->length;
        at += entry->length;
    }
    if (!written)
        return;
    if (onDisk_) {
        if (!static_cast<QSaveFile&>(*out).commit())
            return;
        file_ = std::make_unique<QFile>(path_);
        if (!file_->open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            return fail(QStringLiteral("reopening after compacting"));
    } else {
        file_.reset(static_cast<QFile*>(out.release()));
    }
    written_ = at;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::int64_t shift = moved[i] - order[i]->offset;
        order[i]->offset += shift;
        order[i]->stampOffset += shift;
        order[i]->payloadOffset += shift;
    }
    deadBytes_ = 0;
    byOffsetIsCurrent_ = false;
}

const std::vector<std::pair<const QString*, const TranscriptIndex::Entry*>>& TranscriptIndex::byOffset() {
    if (byOffsetIsCurrent_)
        return byOffset_;
    byOffset_.clear();
    byOffset_.reserve(entries_.size());
    for (auto it = entries_.constBegin(); it != entries_.constEnd(); ++it)
        if (it->units > 0)
            byOffset_.emplace_back(&it.key(), &*it);
    std::sort(byOffset_.begin(), byOffset_.end(),
              [](const auto& a, const auto& b) { return a.second->offset < b.second->offset; });
    byOffsetIsCurrent_ = true;
    return byOffset_;
}

namespace {

// The first unit of one entry's payload whose folded text, or whose speaker's, holds the query.
std::optional<SearchUnit> firstUnit(const char* payload, std::int64_t foldedBytes, std::int64_t payloadBytes,
                                    std::uint32_t speakerCount, std::uint32_t unitCount,
                                    const QByteArray& query, bool& damaged) {
    const char* const foldedEnd = payload + foldedBytes;
    const char* const end = payload + payloadBytes;
    const auto contains = [&](const char* from, const char* to) {
        return memmem(from, std::size_t(to - from), query.constData(), std::size_t(query.size())) != nullptr;
    };
    std::vector<std::pair<const char*, const char*>> speakers;
    speakers.reserve(speakerCount);
    bool anySpeaker = false;
    std::vector<bool> speakerMatches(speakerCount, false);
    const char* p = payload;
    for (std::uint32_t s = 0; s < speakerCount; ++s) {
        const auto* next = static_cast<const char*>(std::memchr(p, separator, std::size_t(foldedEnd - p)));
        if (!next) {
            damaged = true;
            return std::nullopt;
        }
        speakers.emplace_back(p, next);
        speakerMatches[s] = contains(p, next);
        anySpeaker = anySpeaker || speakerMatches[s];
        p = next + 1;
    }
    const char* const units = p;
    const auto* hit = static_cast<const char*>(
        memmem(units, std::size_t(foldedEnd - units), query.constData(), std::size_t(query.size())));
    if (!hit && !anySpeaker)
        return std::nullopt;
    const std::uint32_t textUnit = hit ? std::uint32_t(std::count(units, hit, separator)) : unitCount;

    // The details: the speakers as shown, then each unit's speaker and way back.
    const char* d = foldedEnd;
    std::vector<QString> shown;
    shown.reserve(speakerCount);
    for (std::uint32_t s = 0; s < speakerCount; ++s) {
        const auto length = Cesu8::readNumber(d, end);
        if (!length || *length > std::uint64_t(end - d)) {
            damaged = true;
            return std::nullopt;
        }
        shown.push_back(QString::fromUtf8(d, qsizetype(*length)));
        d += *length;
    }
    const char* unitText = units;
    for (std::uint32_t u = 0; u < unitCount && u <= textUnit; ++u) {
        const auto speaker = Cesu8::readNumber(d, end);
        const auto restoreLength = speaker ? Cesu8::readNumber(d, end) : std::nullopt;
        const auto* unitEnd =
            static_cast<const char*>(std::memchr(unitText, separator, std::size_t(foldedEnd - unitText)));
        if (!restoreLength || *restoreLength > std::uint64_t(end - d) || *speaker >= speakerCount ||
            !unitEnd) {
            damaged = true;
            return std::nullopt;
        }
        if (u == textUnit || speakerMatches[*speaker]) {
            const QString folded = Cesu8::decode(unitText, unitEnd);
            auto text = TextFolding::unfold(folded, QByteArrayView(d, qsizetype(*restoreLength)));
            if (!text || TextFolding::folded(*text) != folded) {
                damaged = true;
                return std::nullopt;
            }
            const auto& [from, to] = speakers[*speaker];
            return SearchUnit(std::move(*text), shown[*speaker], Cesu8::decode(from, to));
        }
        d += *restoreLength;
        unitText = unitEnd + 1;
    }
    return std::nullopt;
}

} // namespace

QHash<QString, SearchUnit> TranscriptIndex::firstUnits(const QString& foldedQuery) {
    QHash<QString, SearchUnit> found;
    if (!file_ || foldedQuery.isEmpty() || !write())
        return found;
    const QByteArray query = foldedBytes(foldedQuery);
    const auto& order = byOffset();
    QList<QString> damagedCalls;
    for (std::size_t i = 0; i < order.size();) {
        // As many neighbouring entries as fit one read.
        const std::int64_t from = order[i].second->payloadOffset;
        std::size_t j = i + 1;
        while (j < order.size() &&
               order[j].second->payloadOffset + order[j].second->payloadBytes - from <= chunkBytes)
            ++j;
        const std::int64_t to = order[j - 1].second->payloadOffset + order[j - 1].second->payloadBytes;
        buffer_.resize(to - from);
        if (!file_->seek(from) || file_->read(buffer_.data(), buffer_.size()) != buffer_.size()) {
            Log::error(QStringLiteral("Reading the search index failed"));
            break;
        }
        for (std::size_t k = i; k < j; ++k) {
            const Entry& entry = *order[k].second;
            bool damaged = false;
            auto unit = firstUnit(buffer_.constData() + (entry.payloadOffset - from), entry.foldedBytes,
                                  entry.payloadBytes, entry.speakers, entry.units, query, damaged);
            if (unit)
                found.insert(*order[k].first, std::move(*unit));
            if (damaged)
                damagedCalls.append(*order[k].first);
        }
        i = j;
    }
    // Between searches the index keeps nothing of the file in memory.
    buffer_ = QByteArray();
    // An entry that does not read back is indexed again by the next update.
    for (const QString& call : damagedCalls) {
        Log::error(QStringLiteral("The search index entry of %1 is damaged; it is indexed again")
                       .arg(Log::value(call)));
        entries_[call].stamp.size = -1;
    }
    return found;
}

} // namespace corvane
