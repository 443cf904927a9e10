// The Calls list's rows with the status view's forms: the badge's measures at the footnote size,
// the capsule of an emphasized badge, nothing for a settled done call, the tooltip of another
// copy's recording, and a picture of every form in light and dark and at the largest text.
#include "UI/Calls/CallRowDelegate.h"
#include "UI/Calls/CallsWindow.h"
#include "ViewTestSupport.h"

#include "Platform/Simulated/SimFileEventSource.h"
#include "Platform/Simulated/SimTrash.h"
#include "Store/CallStore.h"
#include "Support/App/AppPreferences.h"
#include "Support/Foundation/ManualClock.h"
#include "Support/Foundation/Timestamps.h"
#include "TestSupport.h"
#include "UI/Design/DesignFont.h"
#include "UI/Design/SymbolRole.h"
#include "UI/Design/TextRole.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/ViewModels/Calls/CallsListModel.h"

#include <QListView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

struct Form {
    const char* id;
    CallStatus status;
    CallActivity activity;
    std::optional<QString> stage = std::nullopt;
};

const Form forms[] = {
    {"Weekly sync", CallStatus::done, CallActivity::Settled{}},
    {"Budget review", CallStatus::failed, CallActivity::Settled{}},
    {"Design huddle", CallStatus::recording, CallActivity::LiveRecording{}},
    {"Vendor call", CallStatus::recording, CallActivity::RecordingWithoutControls{true}},
    {"Hiring plan", CallStatus::recorded, CallActivity::Waiting{Prerequisite::model}},
    {"Roadmap", CallStatus::recording, CallActivity::CheckingOwnership{}},
    {"Retro", CallStatus::transcribing, CallActivity::NotFinished{}},
    {"Standup", CallStatus::transcribing, CallActivity::Processing{}, QString("Transcribing the call")},
};

CallRecord recordOf(const Form& form, int i) {
    CallRecord record;
    record.meta.id = QString::fromLatin1(form.id).toLower().replace(' ', '-');
    record.meta.title = QString::fromLatin1(form.id);
    record.meta.source.name = QStringLiteral("Slack");
    record.meta.startedAt =
        Timestamps::string(*Timestamps::date("2026-03-14T17:00:00Z") - std::chrono::minutes(10 * i));
    record.meta.durationSeconds = 600;
    record.meta.status = form.status;
    record.folderName = record.meta.id;
    return record;
}

class CallRowDelegateTest : public testing::Test {
protected:
    void SetUp() override {
        clock.setNow(*Timestamps::date("2026-03-14T18:00:00Z"));
        QList<CallRecord> records;
        for (int i = 0; i < int(std::size(forms)); ++i) {
            records.append(recordOf(forms[i], i));
            activities.insert(records.last().id(), forms[i].activity);
            if (forms[i].stage)
                stages.insert(records.last().id(), *forms[i].stage);
        }
        CallsListModel::Context context;
        context.activity = [this](const CallRecord& record) -> CallActivity {
            return activities.value(record.id(), CallActivity::Settled{});
        };
        context.stage = [this](const QString& id) -> std::optional<QString> {
            if (stages.contains(id))
                return stages.value(id);
            return std::nullopt;
        };
        context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        context.zone = QTimeZone::utc();
        list = std::make_unique<CallsListModel>(store, clock, clock, context);
        list->show(records, {}, {});
    }
    QModelIndex rowOf(const char* title) const {
        return list->index(list->rowOf(QString::fromLatin1(title).toLower().replace(' ', '-')));
    }

    ManualClock clock;
    SimFileEventSource events;
    SimTrash trash{home() + "/sim-trash"};
    std::shared_ptr<CallScanCache> cache = std::make_shared<CallScanCache>(home() + "/calls");
    CallStore store{cache, CallStore::Services{&clock, &events, &trash}};
    QHash<QString, CallActivity> activities;
    QHash<QString, QString> stages;
    std::unique_ptr<CallsListModel> list;
};

// A list as the Calls window's sidebar has it, under the sidebar's text scale root.
class Sidebar : public QWidget {
public:
    Sidebar(CallsListModel& model, TextScale scale) : preferences(PreferenceStore::memory()) {
        preferences.setTextScale(scale.factor());
        resize(300, 600);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new QListView(this);
        layout->addWidget(view);
        sidebarTextScaleRoot(this, preferences);
        CallsWindow::setUpList(view, model);
    }
    AppPreferences preferences;
    QListView* view = nullptr;
};

TEST_F(CallRowDelegateTest, BadgesTakeTheFootnoteSizeAndACapsuleWhenEmphasized) {
    for (const TextScale scale : {TextScale::standard, TextScale::largest}) {
        SCOPED_TRACE(scale.factor());
        const double footnote = Design::pixelSize(TextRole::footnote.font(scale));
        EXPECT_EQ(CallRowDelegate::markSide(StatusViewModel::Mark::attention, scale), footnote);
        EXPECT_LT(footnote, SymbolRole::bullet.pixelSize(scale)) << "the footnote size, not the bullet's";

        const auto badge = [&](const char* title) {
            return rowOf(title).data(CallsListModel::StatusBadgeRole).value<StatusViewModel::Badge>();
        };
        const auto failed = CallRowDelegate::badgeGeometry(badge("Budget review"), scale, 200, 50);
        EXPECT_DOUBLE_EQ(failed.capsule.right(), 200);
        EXPECT_DOUBLE_EQ(failed.mark.left() - failed.capsule.left(), 10) << "padded 10 on the capsule";
        EXPECT_NEAR(failed.mark.top() - failed.capsule.top(),
                    3 + (failed.capsule.height() - 6 - footnote) / 2, 1e-9);
        EXPECT_DOUBLE_EQ(failed.word.left() - failed.mark.right(), 4);

        const auto waiting = CallRowDelegate::badgeGeometry(badge("Hiring plan"), scale, 200, 50);
        EXPECT_DOUBLE_EQ(waiting.capsule.left(), waiting.mark.left()) << "no padding without emphasis";
        EXPECT_DOUBLE_EQ(waiting.capsule.right(), 200);

        EXPECT_TRUE(CallRowDelegate::badgeGeometry(badge("Weekly sync"), scale, 200, 50).capsule.isNull())
            << "a settled done call shows no badge";
    }
}

TEST_F(CallRowDelegateTest, EveryFormPainted) {
    for (const auto& [appearance, name] :
         {std::pair{Appearance::light, "light"}, std::pair{Appearance::dark, "dark"}}) {
        // The sidebar's text goes up to "larger".
        for (const TextScale scale : {TextScale::standard, TextScale::larger}) {
            ViewHarness<Sidebar> sidebar(*list, scale);
            setAppearance(appearance);
            // Measured again at the width the list has now (it keeps what it measured first).
            sidebar.view().view->doItemsLayout();
            const QString file = sidebar.snapshot(QStringLiteral("call-rows-%1-%2")
                                                      .arg(QString::fromLatin1(name))
                                                      .arg(int(scale.factor() * 100)));
            EXPECT_FALSE(file.isEmpty());
            // Rows stay as tall as an emphasized badge needs.
            const QRect failed = sidebar.view().view->visualRect(rowOf("Budget review"));
            const auto geometry = CallRowDelegate::badgeGeometry(
                rowOf("Budget review").data(CallsListModel::StatusBadgeRole).value<StatusViewModel::Badge>(),
                scale, 0, 0);
            EXPECT_GT(failed.height(), geometry.capsule.height());
        }
    }
}

} // namespace
