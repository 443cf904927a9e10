// The Calls window as the application opens it on a 1366×768 screen, with a call's detail on
// both tabs and with an empty home, in light and dark at 100, 150 and 200 %: its geometry read
// from the widgets, a picture of each under the build tree.
#include "CallDetailFixtures.h"
#include "ViewGeometry.h"

#include "Platform/Simulated/SimUndoStack.h"
#include "Support/Foundation/Timestamps.h"
#include "UI/Calls/CallsWindow.h"
#include "UI/Detail/CallDetailView.h"
#include "UI/Detail/TranscriptTextView.h"
#include "UI/ViewModels/Calls/CallsListModel.h"
#include "UI/ViewModels/Calls/CallsWindowController.h"

#include <QListView>
#include <QScreen>

using namespace corvane;
using namespace corvane::test;

namespace {

const char* longNames =
    R"({"backend":"local","segments":[)"
    R"({"start":0,"end":4,"speaker":"Dana","track":"system","text":"Morning! Shall we look at the budget first?"},)"
    R"({"start":4.5,"end":9,"speaker":"Me","track":"mic","text":"Sure. The budget allows two new roles this quarter."},)"
    R"({"start":9,"end":14,"speaker":"Maximiliane Wolkenstein-Hohenberg","track":"system",)"
    R"("text":"And the hiring plan goes to the board on Thursday, after the numbers are in."}]})";

const char* fullSummary =
    R"({"title":"Budget review and the hiring plan for the second quarter","overview":"We went over the)"
    R"( budget and agreed the two roles; the board sees the plan on Thursday.","participants":["Dana","Me"],)"
    R"("notes":[{"topic":"Hiring","points":["Two roles open in May.","Interviews start in June."]}],)"
    R"("decisions":["Keep the launch in May.","Post the roles on Monday."],)"
    R"("actionItems":[{"owner":"Dana","task":"Send the numbers","due":"Friday"},{"owner":"Me","task":"Book the room"}],)"
    R"("openQuestions":["Who chairs the interviews?"]})";

class CallsWindowPictures : public CallDetailHarness {
protected:
    void SetUp() override {
        CallDetailHarness::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override {
        windows.reset();
        list.reset();
        controller.reset();
        CallDetailHarness::TearDown();
        QLocale::setDefault(QLocale::c());
    }
    void calls() {
        writeDetailCall("budget", "done", {}, longNames, fullSummary, true);
        writeCall("standup", "transcribing", "2026-03-13T15:30:00Z",
                  "Standup with the platform team about the release train and the on-call rota");
        writeCall("hiring", "failed", "2026-03-12T10:00:00Z", "Hiring plan");
    }
    // The window over the home, shown; with an id, that call's detail on the tab.
    ShellWindow& open(const std::optional<QString>& id, DetailTab tab) {
        if (!model) {
            startModel();
            waitForValidation();
        }
        reload();
        CallsListModel::Context context = CallsListModel::contextOf(*model);
        context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        context.zone = QTimeZone::utc();
        list = std::make_unique<CallsListModel>(model->store(), clock, clock, context);
        list->follow(*model);
        controller = std::make_unique<CallsWindowController>(*model, clock, &undo);
        windows = std::make_unique<PictureWindows>([this](AppWindow, ShellWindow& window) {
            content = new CallsWindow(*controller, *list, preferences, clock, nullptr);
            window.setContent(content);
        });
        ShellWindow& window = windows->show(AppWindow::calls);
        if (id) {
            controller->select(*id);
            openDetail(*id, tab);
        }
        return window;
    }
    void openDetail(const QString& id, DetailTab tab) {
        CallDetailHarness::open(id, tab);
        CallDetailView::Services services;
        services.clock = &clock;
        services.timers = &clock;
        services.preferences = &preferences;
        services.toolbar = content->toolbar();
        services.noticeHost = content->noticeHost();
        content->setDetailView(new CallDetailView(std::move(detail), services));
    }
    void expectFits(ShellWindow& window, const QString& name) {
        const QStringList faults = takePicture(window, name);
        EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << "\n" << faults.join('\n').toStdString();
    }

    SimUndoStack undo;
    std::unique_ptr<CallsListModel> list;
    std::unique_ptr<CallsWindowController> controller;
    std::unique_ptr<PictureWindows> windows;
    CallsWindow* content = nullptr;
};

} // namespace

TEST_F(CallsWindowPictures, TheListAndBothTabsFitTheLaptopScreenAtEveryScale) {
    QString why;
    ASSERT_TRUE(onLaptopScreen(&why)) << why.toStdString();
    calls();
    for (const PictureCase& picture : pictureCases()) {
        PictureScope scope(picture);
        preferences.setTextScale(picture.factor);
        for (const DetailTab tab : {DetailTab::summary, DetailTab::transcript}) {
            ShellWindow& window = open(QStringLiteral("budget"), tab);
            expectFits(window, QStringLiteral("calls-%1-%2").arg(rawValue(tab).toLower(), picture.suffix()));
            if (tab == DetailTab::transcript) {
                // As wide as the screen: the gutter stops at its largest and a long name is cut.
                window.setGeometry(window.screen()->availableGeometry());
                expectFits(window, QStringLiteral("calls-transcript-wide-%1").arg(picture.suffix()));
            }
            windows.reset();
        }
    }
}

TEST_F(CallsWindowPictures, AnEmptyHomeFitsTheLaptopScreenAtEveryScale) {
    QString why;
    ASSERT_TRUE(onLaptopScreen(&why)) << why.toStdString();
    for (const PictureCase& picture : pictureCases()) {
        PictureScope scope(picture);
        preferences.setTextScale(picture.factor);
        ShellWindow& window = open(std::nullopt, DetailTab::summary);
        expectFits(window, QStringLiteral("calls-empty-%1").arg(picture.suffix()));
        windows.reset();
    }
}
