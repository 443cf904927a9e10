#pragma once

#include "Store/CallActivity.h"
#include "Store/CallRecord.h"
#include "Store/SearchIndex.h"
#include "UI/ViewModels/Calls/CallRowText.h"
#include "UI/ViewModels/Design/StatusViewModel.h"

#include <QAbstractListModel>
#include <QDate>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AppModel;
class CallStore;
class Clock;
class Timer;
class TimerScheduler;

// The Calls window's sidebar: day-section headers and call rows over the store's visible calls,
// newest first. Every change of the store or of what the application knows about a call is
// applied as row inserts, removals and changes of the rows that differ, so the list keeps its
// selection and its scroll position; it is never reset after it first filled.
class CallsListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum class RowKind { header, call };
    Q_ENUM(RowKind)

    enum Role {
        KindRole = Qt::UserRole + 1,
        CallIDRole,
        // CallRowText of a call row.
        RowTextRole,
        // The active query (rows mark it in their excerpt).
        QueryRole,
        // The status word of a row (also its accessible description, even where no badge shows).
        StatusWordRole,
        // The StatusViewModel::Badge painted beside the title (none for a settled, done call).
        StatusBadgeRole,
        CallStatusRole,
        // The live stage's label, when the call is being processed.
        StageRole,
        // A header's count ("3 calls") while a query is active; empty otherwise.
        HeaderCountRole,
        // The running clock's line of a live row.
        ClockLineRole,
        // The call folder's name under <home>/calls.
        FolderNameRole,
        // What identifies a row, header or call, across changes.
        RowKeyRole,
    };

    // What the list needs to know beyond the store's records.
    struct Context {
        std::function<CallActivity(const CallRecord&)> activity;
        std::function<std::optional<QString>(const QString& id)> stage;
        std::function<QString(CallStatus, const CallActivity&, const std::optional<QString>& stage)>
            statusWord;
        QLocale locale;
        QTimeZone zone = QTimeZone::systemTimeZone();
    };

    CallsListModel(CallStore& store, const Clock& clock, TimerScheduler& timers, Context context,
                   QObject* parent = nullptr);
    ~CallsListModel() override;

    // Reads activities and stages from the application model and follows its changes.
    static Context contextOf(const AppModel& model);
    void follow(AppModel& model);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;
    // A dragged row carries its call folder's URL.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    // Reads the store and the context again and applies what changed; scheduleRefresh does it on
    // the next turn of the main thread, once however often it is asked for meanwhile.
    void refresh();
    void scheduleRefresh();
    // Applies the given calls as if the store had published them (the store's own publications
    // replace them again).
    void show(const QList<CallRecord>& records, const QHash<QString, CallSearchMatch>& matches,
              const QString& query);

    // The row of a listed call; -1 when it is not listed.
    int rowOf(const QString& callID) const;
    std::optional<QString> callID(int row) const;
    RowKind kind(int row) const;
    // The call ids in list order.
    QStringList callIDs() const;
    // The row of every RowKeyRole.
    QHash<QString, int> rowKeys() const;
    int callCount() const { return callCount_; }
    // Rows whose second line is a running clock.
    int liveRowCount() const { return int(liveRows_.size()); }

signals:
    // Around the row changes of a publication in which the calls themselves changed (one arrived,
    // left or moved), as against only what a search or scope lets through.
    void callsAboutToChange();
    void callsChanged();
    // After every publication's rows changed, once rowOf answers for the new rows (it does not
    // while rowsInserted is emitted).
    void rowsApplied();
    // After the rows changed, when the number of listed calls is another.
    void callCountChanged();
    // The rows with a running clock were told to repaint (once a second while there are any).
    void liveRowsTicked(int rows);

private:
    struct Row;
    QList<Row> build(const QList<CallRecord>& records, const QHash<QString, CallSearchMatch>& matches,
                     const QString& query) const;
    void present(const QList<CallRecord>& records, const QHash<QString, CallSearchMatch>& matches,
                 const QString& query, const QList<CallRecord>& allCalls);
    void apply(QList<Row> next);
    void updateLiveRows();
    void tick();
    // The day headers change at midnight: "Today" becomes "Yesterday" with nobody touching the list.
    void armMidnight();
    void relabelIfTheDayChanged();
    QDate today() const;

    CallStore& store_;
    const Clock& clock_;
    TimerScheduler& timers_;
    Context context_;
    QList<Row> rows_;
    QHash<QString, int> rowOfID_;
    QList<int> liveRows_;
    int callCount_ = 0;
    // The ids of all calls at the last publication, as one hash.
    std::optional<size_t> allCallsKey_;
    bool refreshPending_ = false;
    std::unique_ptr<Timer> liveTimer_;
    std::unique_ptr<Timer> midnightTimer_;
    QDate labelledOn_;
};

} // namespace corvane
