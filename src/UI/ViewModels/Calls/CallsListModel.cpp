#include "UI/ViewModels/Calls/CallsListModel.h"

#include "AppModel.h"
#include "Store/CallStore.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/TimerScheduler.h"
#include "UI/ViewModels/Calls/DaySections.h"
#include "UI/ViewModels/Design/StatusViewModel.h"

#include <QMimeData>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace corvane {

struct CallsListModel::Row {
    RowKind kind = RowKind::call;
    // Unique in the list: the call id (with its occurrence when the store lists an id twice), or a
    // header's label with its occurrence.
    QString key;
    // A header's label and count.
    QString label;
    QString count;
    QString accessibleCount;
    // A call row's inputs and texts.
    CallRecord record;
    std::optional<CallActivity> activity;
    std::optional<QString> stage;
    std::optional<QString> snippet;
    QString query;
    QString statusWord;
    StatusViewModel::Badge badge;
    CallRowText text;

    bool sameContent(const Row& other) const {
        return label == other.label && count == other.count && record == other.record &&
               activity == other.activity && stage == other.stage && snippet == other.snippet &&
               query == other.query && statusWord == other.statusWord;
    }
};

CallsListModel::CallsListModel(CallStore& store, const Clock& clock, TimerScheduler& timers, Context context,
                               QObject* parent)
    : QAbstractListModel(parent), store_(store), clock_(clock), timers_(timers),
      context_(std::move(context)) {
    if (!context_.statusWord)
        context_.statusWord = &StatusViewModel::word;
    // The store publishes its matches, its query and its visible calls one after the other; the
    // list takes them together on the next turn.
    for (auto signal : {&CallStore::searchMatchesChanged, &CallStore::activeQueryChanged})
        connect(&store_, signal, this, &CallsListModel::scheduleRefresh);
    connect(&store_, &CallStore::visibleCallsChanged, this, &CallsListModel::scheduleRefresh);
    refresh();
    armMidnight();
}

CallsListModel::~CallsListModel() = default;

CallsListModel::Context CallsListModel::contextOf(const AppModel& model) {
    Context context;
    QPointer<const AppModel> guarded(&model);
    context.activity = [guarded](const CallRecord& record) -> CallActivity {
        if (!guarded)
            return CallActivity::Settled{};
        return guarded->activity(record);
    };
    context.stage = [guarded](const QString& id) -> std::optional<QString> {
        if (!guarded)
            return std::nullopt;
        const auto found = guarded->processingStages().constFind(id);
        if (found == guarded->processingStages().constEnd())
            return std::nullopt;
        return found->label;
    };
    context.statusWord = &StatusViewModel::word;
    return context;
}

void CallsListModel::follow(AppModel& model) {
    for (auto signal : {&AppModel::processingStagesChanged, &AppModel::locallyQueuedChanged,
                        &AppModel::unfinalizedChanged, &AppModel::recordingChanged})
        connect(&model, signal, this, &CallsListModel::scheduleRefresh);
}

void CallsListModel::scheduleRefresh() {
    if (refreshPending_)
        return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (refreshPending_)
                refresh();
        },
        Qt::QueuedConnection);
}

void CallsListModel::refresh() {
    present(store_.visibleCalls(), store_.searchMatches(), store_.activeQuery(), store_.calls());
}

void CallsListModel::show(const QList<CallRecord>& records, const QHash<QString, CallSearchMatch>& matches,
                          const QString& query) {
    present(records, matches, query, records);
}

void CallsListModel::present(const QList<CallRecord>& records, const QHash<QString, CallSearchMatch>& matches,
                             const QString& query, const QList<CallRecord>& allCalls) {
    refreshPending_ = false;
    labelledOn_ = today();
    size_t key = size_t(allCalls.size());
    for (const CallRecord& call : allCalls)
        key = qHashMulti(key, call.id());
    // The first fill is no change; nor is a search or scope letting other calls through.
    const bool callsChange = allCallsKey_ && *allCallsKey_ != key;
    allCallsKey_ = key;
    if (callsChange)
        emit callsAboutToChange();
    apply(build(records, matches, query));
    if (callsChange)
        emit callsChanged();
}

QDate CallsListModel::today() const {
    return DaySections::dateTime(clock_.now()).toTimeZone(context_.zone).date();
}

void CallsListModel::armMidnight() {
    const QDateTime now = DaySections::dateTime(clock_.now()).toTimeZone(context_.zone);
    const QDateTime midnight = now.date().addDays(1).startOfDay(context_.zone);
    // At most an hour at a time, so a wall clock that jumped (a suspend) is noticed within the hour.
    const double seconds = std::clamp(double(now.msecsTo(midnight)) / 1000.0, 1.0, 3600.0);
    QPointer<CallsListModel> self(this);
    midnightTimer_ = timers_.once(seconds, [self] {
        if (self)
            self->relabelIfTheDayChanged();
    });
}

void CallsListModel::relabelIfTheDayChanged() {
    if (today() != labelledOn_)
        refresh();
    armMidnight();
}

QList<CallsListModel::Row> CallsListModel::build(const QList<CallRecord>& records,
                                                 const QHash<QString, CallSearchMatch>& matches,
                                                 const QString& query) const {
    const QDateTime now = DaySections::dateTime(clock_.now());

    QList<Row> next;
    next.reserve(records.size() + 16);
    QHash<QString, int> headerOccurrences;
    QSet<QString> ids;
    QString lastLabel;
    bool first = true;
    for (const CallRecord& record : records) {
        Row row;
        row.record = record;
        row.activity = context_.activity ? context_.activity(record) : CallActivity(CallActivity::Settled{});
        if (context_.stage)
            row.stage = context_.stage(record.id());
        if (const auto match = matches.constFind(record.id()); match != matches.constEnd())
            row.snippet = match->snippet;
        row.key = record.id();
        while (ids.contains(row.key))
            row.key += QLatin1Char('\x01');
        ids.insert(row.key);

        // The texts of an unchanged call are taken over from its current row.
        const auto current = rowOfID_.constFind(row.key);
        if (current != rowOfID_.constEnd() && rows_[*current].record == row.record &&
            rows_[*current].activity == row.activity && rows_[*current].snippet == row.snippet)
            row.text = rows_[*current].text;
        else
            row.text = CallRowText::make(record, *row.activity, row.snippet, context_.locale, context_.zone);
        if (row.text.excerpt)
            row.query = query;
        row.statusWord = context_.statusWord(record.meta.status, *row.activity, row.stage);
        row.badge = StatusViewModel::badge(record.meta.status, *row.activity, row.stage);
        row.badge.word = row.statusWord;

        const QString label = DaySections::label(row.text.start, now, context_.locale, context_.zone);
        if (first || label != lastLabel) {
            Row header;
            header.kind = RowKind::header;
            header.label = label;
            header.key = QStringLiteral("\x02") + label + QLatin1Char('#') +
                         QString::number(headerOccurrences[label]++);
            if (first && !query.isEmpty()) {
                header.count = L10n::count("%lld calls", records.size());
                header.accessibleCount = L10n::count("%lld matching calls", records.size());
            }
            next.append(std::move(header));
            lastLabel = label;
            first = false;
        }
        next.append(std::move(row));
    }
    return next;
}

void CallsListModel::apply(QList<Row> next) {
    QSet<QString> nextKeys;
    nextKeys.reserve(next.size());
    for (const Row& row : next)
        nextKeys.insert(row.key);

    // Rows that are gone, in runs from the end.
    for (qsizetype i = rows_.size() - 1; i >= 0;) {
        if (nextKeys.contains(rows_[i].key)) {
            --i;
            continue;
        }
        const qsizetype last = i;
        while (i >= 0 && !nextKeys.contains(rows_[i].key))
            --i;
        beginRemoveRows({}, int(i + 1), int(last));
        rows_.remove(i + 1, last - i);
        endRemoveRows();
    }

    // Every remaining row is in the new list. Walk both: matching rows are kept (and changed in
    // place), new rows are inserted in runs, and a kept row that now stands later is taken out
    // here and comes back as an insert where it belongs.
    QSet<QString> remaining;
    remaining.reserve(rows_.size());
    for (const Row& row : rows_)
        remaining.insert(row.key);
    qsizetype changedFrom = -1;
    auto flushChanges = [&](qsizetype upTo) {
        if (changedFrom < 0)
            return;
        emit dataChanged(index(int(changedFrom)), index(int(upTo - 1)));
        changedFrom = -1;
    };
    qsizetype i = 0;
    while (i < next.size()) {
        if (i < rows_.size() && rows_[i].key == next[i].key) {
            remaining.remove(rows_[i].key);
            if (!rows_[i].sameContent(next[i])) {
                rows_[i] = std::move(next[i]);
                if (changedFrom < 0)
                    changedFrom = i;
            } else {
                flushChanges(i);
            }
            ++i;
            continue;
        }
        flushChanges(i);
        if (!remaining.contains(next[i].key)) {
            qsizetype end = i;
            while (end < next.size() && !remaining.contains(next[end].key))
                ++end;
            beginInsertRows({}, int(i), int(end - 1));
            for (qsizetype k = i; k < end; ++k)
                rows_.insert(k, std::move(next[k]));
            endInsertRows();
            i = end;
            continue;
        }
        remaining.remove(rows_[i].key);
        beginRemoveRows({}, int(i), int(i));
        rows_.remove(i);
        endRemoveRows();
    }
    flushChanges(i);

    rowOfID_.clear();
    rowOfID_.reserve(rows_.size());
    const int countBefore = callCount_;
    callCount_ = 0;
    for (qsizetype r = 0; r < rows_.size(); ++r) {
        if (rows_[r].kind == RowKind::call) {
            rowOfID_.insert(rows_[r].key, int(r));
            ++callCount_;
        }
    }
    updateLiveRows();
    emit rowsApplied();
    if (callCount_ != countBefore)
        emit callCountChanged();
}

void CallsListModel::updateLiveRows() {
    liveRows_.clear();
    for (qsizetype r = 0; r < rows_.size(); ++r) {
        if (rows_[r].kind == RowKind::call && rows_[r].text.showsClock)
            liveRows_.append(int(r));
    }
    if (liveRows_.isEmpty()) {
        liveTimer_.reset();
    } else if (!liveTimer_) {
        QPointer<CallsListModel> self(this);
        liveTimer_ = timers_.repeating(1.0, [self] {
            if (self)
                self->tick();
        });
    }
}

void CallsListModel::tick() {
    for (int row : std::as_const(liveRows_))
        emit dataChanged(index(row), index(row), {ClockLineRole});
    emit liveRowsTicked(int(liveRows_.size()));
}

int CallsListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant CallsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row& row = rows_[index.row()];
    if (row.kind == RowKind::header) {
        switch (role) {
        case Qt::DisplayRole:
            return row.label;
        case Qt::AccessibleTextRole:
            return row.accessibleCount.isEmpty() ? row.label
                                                 : row.label + QStringLiteral(", ") + row.accessibleCount;
        case KindRole:
            return QVariant::fromValue(row.kind);
        case RowKeyRole:
            return row.key;
        case HeaderCountRole:
            return row.count;
        default:
            return {};
        }
    }
    switch (role) {
    case Qt::DisplayRole:
        return row.text.title;
    case Qt::ToolTipRole:
        // The badge's own tooltip says more than the title can.
        return row.badge.tooltip.isEmpty() ? row.text.title : row.badge.tooltip;
    case Qt::AccessibleTextRole:
        return row.text.accessibleName();
    case Qt::AccessibleDescriptionRole:
    case StatusWordRole:
        return row.statusWord;
    case StatusBadgeRole:
        return QVariant::fromValue(row.badge);
    case KindRole:
        return QVariant::fromValue(row.kind);
    case RowKeyRole:
        return row.key;
    case CallIDRole:
        return row.record.id();
    case RowTextRole:
        return QVariant::fromValue(row.text);
    case QueryRole:
        return row.query;
    case CallStatusRole:
        return int(row.record.meta.status);
    case StageRole:
        return row.stage ? QVariant(*row.stage) : QVariant();
    case ClockLineRole:
        return row.text.showsClock ? row.text.clockLine(DaySections::dateTime(clock_.now())) : QString();
    case FolderNameRole:
        return row.record.folderName;
    default:
        return {};
    }
}

Qt::ItemFlags CallsListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rows_.size() || rows_[index.row()].kind == RowKind::header)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QHash<int, QByteArray> CallsListModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(KindRole, "kind");
    names.insert(CallIDRole, "callID");
    names.insert(StatusWordRole, "statusWord");
    names.insert(HeaderCountRole, "headerCount");
    return names;
}

QStringList CallsListModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

QMimeData* CallsListModel::mimeData(const QModelIndexList& indexes) const {
    QList<QUrl> urls;
    for (const QModelIndex& index : indexes) {
        if (!index.isValid() || index.row() >= rows_.size() || rows_[index.row()].kind != RowKind::call)
            continue;
        const QString folder = rows_[index.row()].record.folderName;
        if (folder.isEmpty() || folder.contains(QLatin1Char('/')) || folder == QLatin1String("..") ||
            folder == QLatin1String("."))
            continue;
        urls.append(QUrl::fromLocalFile(CorvanePaths::home() + QStringLiteral("/calls/") + folder +
                                        QLatin1Char('/')));
    }
    if (urls.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

Qt::DropActions CallsListModel::supportedDragActions() const {
    return Qt::CopyAction;
}

int CallsListModel::rowOf(const QString& callID) const {
    return rowOfID_.value(callID, -1);
}

std::optional<QString> CallsListModel::callID(int row) const {
    if (row < 0 || row >= rows_.size() || rows_[row].kind != RowKind::call)
        return std::nullopt;
    return rows_[row].record.id();
}

CallsListModel::RowKind CallsListModel::kind(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row].kind : RowKind::header;
}

QStringList CallsListModel::callIDs() const {
    QStringList ids;
    ids.reserve(callCount_);
    for (const Row& row : rows_) {
        if (row.kind == RowKind::call)
            ids.append(row.record.id());
    }
    return ids;
}

QHash<QString, int> CallsListModel::rowKeys() const {
    QHash<QString, int> keys;
    keys.reserve(rows_.size());
    for (qsizetype r = 0; r < rows_.size(); ++r)
        keys.insert(rows_[r].key, int(r));
    return keys;
}

} // namespace corvane
