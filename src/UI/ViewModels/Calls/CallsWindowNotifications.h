#pragma once

#include "Support/QA/TranscriptDrill.h"

#include <QObject>
#include <QString>

namespace corvane {

// The in-process notices the Calls window and its call detail listen to. The main menu and the
// test harness post them; the detail that shows acts on them, and nothing happens without one.
// CorvaneApp owns the one instance and hands it to both sides.
class CallsWindowNotifications : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void postShowSummary() { emit showSummary(); }
    void postShowTranscript() { emit showTranscript(); }
    // The Summary tab, then the action items scrolled into view.
    void postShowActions() { emit showActions(); }
    void postTranscriptDrill(const TranscriptDrill& drill) { emit transcriptDrill(drill); }
    // The Calls window's search field takes the text and searches; a scope of "Notes" also
    // selects the Notes scope (any other text, or none, leaves the scope as it is).
    void postSearchCalls(const QString& query, const QString& scope = {}) { emit searchCalls(query, scope); }

signals:
    void showSummary();
    void showTranscript();
    void showActions();
    void transcriptDrill(const corvane::TranscriptDrill& drill);
    void searchCalls(const QString& query, const QString& scope);
};

} // namespace corvane
