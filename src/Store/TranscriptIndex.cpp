#include "Store/TranscriptIndex.h"

#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace corvane {

namespace {

constexpr int layoutVersion = 2;

// One prepared statement, finalized when it goes.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        status_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return status_ == SQLITE_OK; }
    int status() const { return status_; }
    void bind(int at, const QByteArray& text) {
        sqlite3_bind_text(statement_, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    void bind(int at, const std::optional<QString>& text) {
        if (text)
            bind(at, text->toUtf8());
        else
            sqlite3_bind_null(statement_, at);
    }
    void bind(int at, qint64 value) { sqlite3_bind_int64(statement_, at, value); }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() {
        if (!ok())
            return status_;
        const int stepped = sqlite3_step(statement_);
        if (stepped != SQLITE_ROW && stepped != SQLITE_DONE)
            status_ = stepped;
        return stepped;
    }
    void reset() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    std::optional<QString> text(int column) const {
        if (sqlite3_column_type(statement_, column) == SQLITE_NULL)
            return std::nullopt;
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(statement_, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(statement_, column); }

private:
    sqlite3_stmt* statement_ = nullptr;
    int status_ = SQLITE_OK;
};

QString stampText(const std::optional<FileStamp>& stamp) {
    if (!stamp)
        return {};
    return QStringLiteral("%1 %2 %3 %4")
        .arg(stamp->modifiedNanos)
        .arg(stamp->size)
        .arg(stamp->fileNumber)
        .arg(stamp->changedNanos);
}

std::optional<FileStamp> stampFrom(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(u' ');
    if (parts.size() != 4)
        return std::nullopt;
    return FileStamp{parts[0].toLongLong(), parts[1].toLongLong(), parts[2].toULongLong(),
                     parts[3].toLongLong()};
}

// What the index was built with besides the transcripts: the shown name of "Others".
QString buildKey() {
    return L10n::text("Others");
}

bool damaged(int status) {
    return status == SQLITE_CORRUPT || status == SQLITE_NOTADB;
}

// Where each code point of the text starts, in UTF-16 units.
QList<qsizetype> codePointStarts(const QString& text) {
    QList<qsizetype> starts;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            starts.append(i);
    return starts;
}

// Every distinct run of three code points, each a quoted term, all of them required: the rows
// that hold them all, a superset of those holding the query, which the caller narrows down.
QString trigramTerms(const QString& text, const QList<qsizetype>& starts) {
    QStringList terms;
    for (qsizetype i = 0; i + 3 <= starts.size(); ++i) {
        const qsizetype end = i + 3 < starts.size() ? starts[i + 3] : text.size();
        QString term = text.mid(starts[i], end - starts[i]);
        term.replace(u'"', QStringLiteral("\"\""));
        term = u'"' + term + u'"';
        if (!terms.contains(term))
            terms.append(term);
    }
    return terms.join(QStringLiteral(" AND "));
}

const char* const schema[] = {
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT)",
    "CREATE TABLE IF NOT EXISTS calls(id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, stamp TEXT)",
    "CREATE TABLE IF NOT EXISTS units(id INTEGER PRIMARY KEY, call INTEGER NOT NULL, unit INTEGER NOT NULL, "
    "text TEXT NOT NULL, speaker TEXT, folded TEXT NOT NULL, fspeaker TEXT)",
    "CREATE INDEX IF NOT EXISTS units_by_call ON units(call, unit)",
    // Trigrams without their positions: a third of the file, and the texts beside them confirm.
    "CREATE VIRTUAL TABLE IF NOT EXISTS unit_search USING fts5(folded, fspeaker, content='units', "
    "content_rowid='id', tokenize='trigram case_sensitive 1', detail=none)",
    "CREATE TRIGGER IF NOT EXISTS units_added AFTER INSERT ON units BEGIN "
    "INSERT INTO unit_search(rowid, folded, fspeaker) VALUES (new.id, new.folded, new.fspeaker); END",
    "CREATE TRIGGER IF NOT EXISTS units_removed AFTER DELETE ON units BEGIN "
    "INSERT INTO unit_search(unit_search, rowid, folded, fspeaker) VALUES ('delete', old.id, old.folded, "
    "old.fspeaker); END",
};

} // namespace

TranscriptIndex::TranscriptIndex(QString path) : path_(std::move(path)) {
    if (path_.isEmpty() || !open(path_)) {
        if (!path_.isEmpty())
            Log::error(QStringLiteral("The search index %1 cannot be used; searching with a temporary one")
                           .arg(path_));
        open(QString());
    }
}

TranscriptIndex::~TranscriptIndex() {
    close();
}

void TranscriptIndex::close() {
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
    writeDepth_ = 0;
    stamps_.clear();
    callIds_.clear();
}

bool TranscriptIndex::exec(const char* sql) {
    return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Opens the file (or a temporary index for an empty path); a file that will not serve is removed
// and made anew once.
bool TranscriptIndex::open(const QString& path) {
    onDisk_ = !path.isEmpty();
    for (int attempt = 0; attempt < 2; ++attempt) {
        close();
        if (onDisk_)
            QDir().mkpath(QFileInfo(path).absolutePath());
        const QByteArray name = onDisk_ ? QFile::encodeName(path) : QByteArray();
        if (sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
                SQLITE_OK &&
            prepare())
            return true;
        if (!onDisk_)
            break;
        close();
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path + QLatin1String(suffix));
    }
    close();
    return false;
}

bool TranscriptIndex::prepare() {
    // Statements are done with before the journal mode changes, which an open read would block.
    const auto single = [this](const char* sql) -> std::optional<qint64> {
        Statement statement(db_, sql);
        if (statement.step() != SQLITE_ROW)
            return std::nullopt;
        return statement.integer(0);
    };
    const auto found = single("PRAGMA user_version");
    const auto tables = single("SELECT count(*) FROM sqlite_master");
    // A file of another layout is not ours to mend.
    if (!found || !tables || (*found != layoutVersion && *tables != 0))
        return false;
    if (onDisk_ && !(exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=NORMAL")))
        return false;
    for (const char* statement : schema)
        if (!exec(statement))
            return false;
    if (!exec(QStringLiteral("PRAGMA user_version=%1").arg(layoutVersion).toUtf8().constData()))
        return false;

    std::optional<QString> builtWith;
    {
        Statement key(db_, "SELECT value FROM meta WHERE key = 'speakers'");
        if (key.step() == SQLITE_ROW)
            builtWith = key.text(0);
        if (!key.ok())
            return false;
    }
    if (builtWith != buildKey()) {
        // Built with other names: everything is indexed again.
        if (!exec("DELETE FROM units") || !exec("DELETE FROM calls"))
            return false;
        Statement store(db_, "INSERT OR REPLACE INTO meta(key, value) VALUES ('speakers', ?1)");
        store.bind(1, buildKey().toUtf8());
        if (store.step() != SQLITE_DONE)
            return false;
    }

    Statement calls(db_, "SELECT id, name, stamp FROM calls");
    while (calls.step() == SQLITE_ROW) {
        const QString name = calls.text(1).value_or(QString());
        callIds_.insert(name, calls.integer(0));
        stamps_.insert(name, stampFrom(calls.text(2)));
    }
    return calls.ok();
}

void TranscriptIndex::recover(int status) {
    if (!damaged(status))
        return;
    Log::error(QStringLiteral("The search index was damaged; it is built again"));
    if (!open(onDisk_ ? path_ : QString()))
        open(QString());
}

void TranscriptIndex::beginWrites() {
    if (writeDepth_++ == 0)
        exec("BEGIN");
}

void TranscriptIndex::endWrites() {
    if (writeDepth_ > 0 && --writeDepth_ == 0 && !exec("COMMIT"))
        recover(sqlite3_errcode(db_));
}

void TranscriptIndex::replace(const QString& call, const std::optional<FileStamp>& stamp,
                              const SearchableTranscript& transcript) {
    if (!db_)
        return;
    beginWrites();
    int status = SQLITE_OK;
    {
        const auto known = callIds_.constFind(call);
        if (known != callIds_.constEnd()) {
            Statement drop(db_, "DELETE FROM units WHERE call = ?1");
            drop.bind(1, *known);
            drop.step();
            status = drop.status();
        }
        Statement upsert(db_, "INSERT INTO calls(name, stamp) VALUES (?1, ?2) "
                              "ON CONFLICT(name) DO UPDATE SET stamp = excluded.stamp RETURNING id");
        upsert.bind(1, call.toUtf8());
        upsert.bind(2, stamp ? std::optional(stampText(stamp)) : std::nullopt);
        qint64 id = -1;
        if (status == SQLITE_OK && upsert.step() == SQLITE_ROW)
            id = upsert.integer(0);
        while (upsert.step() == SQLITE_ROW) {
        }
        status = status != SQLITE_OK ? status : upsert.status();
        if (id >= 0) {
            Statement add(db_, "INSERT INTO units(call, unit, text, speaker, folded, fspeaker) "
                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
            qint64 unit = 0;
            for (const SearchUnit& u : transcript.field.units) {
                add.bind(1, id);
                add.bind(2, unit++);
                add.bind(3, u.text.toUtf8());
                add.bind(4, u.speaker);
                add.bind(5, u.folded.folded.toUtf8());
                add.bind(6, u.foldedSpeaker);
                if (add.step() != SQLITE_DONE)
                    break;
                add.reset();
            }
            status = add.status();
            if (status == SQLITE_OK) {
                callIds_.insert(call, id);
                stamps_.insert(call, stamp);
            }
        }
    }
    if (status != SQLITE_OK) {
        // Whatever this call had is not to be trusted; it is read again next time.
        stamps_.remove(call);
        Log::error(QStringLiteral("Indexing the transcript of %1 failed: %2")
                       .arg(call, QString::fromUtf8(sqlite3_errstr(status))));
    }
    endWrites();
    recover(status);
}

void TranscriptIndex::retain(const QSet<QString>& calls) {
    if (!db_)
        return;
    QList<QString> gone;
    for (auto it = callIds_.constBegin(); it != callIds_.constEnd(); ++it)
        if (!calls.contains(it.key()))
            gone.append(it.key());
    if (gone.isEmpty())
        return;
    beginWrites();
    int status = SQLITE_OK;
    {
        Statement dropUnits(db_, "DELETE FROM units WHERE call = ?1");
        Statement dropCall(db_, "DELETE FROM calls WHERE id = ?1");
        for (const QString& name : gone) {
            const qint64 id = callIds_.value(name);
            for (Statement* drop : {&dropUnits, &dropCall}) {
                drop->bind(1, id);
                drop->step();
                drop->reset();
            }
            callIds_.remove(name);
            stamps_.remove(name);
        }
        status = dropUnits.status() != SQLITE_OK ? dropUnits.status() : dropCall.status();
    }
    endWrites();
    recover(status);
}

QHash<QString, SearchUnit> TranscriptIndex::firstUnits(const QString& foldedQuery) {
    QHash<QString, SearchUnit> found;
    if (!db_ || foldedQuery.isEmpty())
        return found;
    // The trigram table narrows substrings of three characters or more down to the rows holding
    // all their trigrams; shorter ones are looked for row by row. Either way the text itself
    // decides. With one min(), SQLite takes the other columns from the row that has it.
    const QList<qsizetype> starts = codePointStarts(foldedQuery);
    const bool trigrams = starts.size() >= 3;
    Statement query(db_, trigrams ? "SELECT c.name, u.text, u.speaker, u.fspeaker, min(u.unit) FROM units u "
                                    "JOIN calls c ON c.id = u.call WHERE u.id IN "
                                    "(SELECT rowid FROM unit_search WHERE unit_search MATCH ?2) AND "
                                    "(instr(u.folded, ?1) > 0 OR instr(u.fspeaker, ?1) > 0) GROUP BY u.call"
                                  : "SELECT c.name, u.text, u.speaker, u.fspeaker, min(u.unit) FROM units u "
                                    "JOIN calls c ON c.id = u.call WHERE instr(u.folded, ?1) > 0 OR "
                                    "instr(u.fspeaker, ?1) > 0 GROUP BY u.call");
    query.bind(1, foldedQuery.toUtf8());
    if (trigrams)
        query.bind(2, trigramTerms(foldedQuery, starts).toUtf8());
    while (query.step() == SQLITE_ROW) {
        const QString name = query.text(0).value_or(QString());
        found.insert(name, SearchUnit(query.text(1).value_or(QString()), query.text(2), query.text(3)));
    }
    if (!query.ok()) {
        Log::error(QStringLiteral("Searching the transcripts failed: %1")
                       .arg(QString::fromUtf8(sqlite3_errstr(query.status()))));
        recover(query.status());
    }
    return found;
}

} // namespace corvane
