#pragma once

// An application model over a home of fixture calls, with a Trash of its own, for the Calls
// window's controller and view tests.
#include "AppModelHarness.h"

#include "Store/CallStore.h"

namespace corvane::test {

class CallsHomeHarness : public AppModelHarness {
protected:
    void SetUp() override {
        AppModelHarness::SetUp();
        qputenv("XDG_DATA_HOME", (home() + "/data").toUtf8());
    }
    void TearDown() override {
        AppModelHarness::TearDown();
        qunsetenv("XDG_DATA_HOME");
    }
    // <home>/calls/<id>/meta.json; extra is more members, each led by a comma.
    void writeCall(const QString& id, const QString& status, const QString& startedAt, const QString& title,
                   const QString& extra = {}) {
        const QByteArray meta =
            QStringLiteral(R"({"id":"%1","source":{"name":"Slack"},"title":"%4","durationSeconds":1425,)"
                           R"("startedAt":"%2","status":"%3","tracks":{}%5})")
                .arg(id, startedAt, status, title, extra)
                .toUtf8();
        ASSERT_TRUE(writeFile(home() + "/calls/" + id + "/meta.json", meta));
    }
    // Rescans and lets what the store published reach its listeners.
    void reload() {
        // A reload during a scan runs once that one ends: wait for the scan the reload itself began.
        bool done = false;
        const int mine = model->store().scansStarted() + 1;
        auto connection = QObject::connect(&model->store(), &CallStore::scanFinished,
                                           [&] { done = done || model->store().scansStarted() >= mine; });
        model->store().reload();
        ASSERT_TRUE(processEventsUntil([&] { return done; }));
        QObject::disconnect(connection);
        QCoreApplication::processEvents();
    }
    // Steps the clock past the store's pause until the query's pass has been published.
    void waitForSearch(const QString& query) {
        ASSERT_TRUE(processEventsUntil([&] {
            clock.advance(0.05);
            return !model->store().searching() && model->store().activeQuery() == query.trimmed();
        }));
        QCoreApplication::processEvents();
    }
};

} // namespace corvane::test
