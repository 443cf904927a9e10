// Failure block plans for the prebuilt and built failures: mark, buttons, link styles, the
// download bar (with the tool's out-of-range values) and when a failure is announced.
#include "TestSupport.h"

#include "Support/App/AppPreferences.h"
#include "Support/Desktop/Announcements.h"
#include "UI/Design/FailureBlock.h"
#include "UI/Design/RowOrColumnLayout.h"
#include "UI/Design/TextScaleRoot.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace corvane;
using Style = FailureBlockModel::ButtonStyle;
using ActionKind = Failure::Action::Kind;

namespace {
QList<Style> styles(const FailureBlockModel::Plan& plan) {
    QList<Style> result;
    for (const auto& button : plan.buttons)
        result.append(button.style);
    return result;
}

struct Spoken {
    QStringList texts;
    QList<int> priorities;
    Spoken() {
        Announcements::setOutput([this](const QString& text, int priority, QObject*) {
            texts.append(text);
            priorities.append(priority);
        });
    }
    ~Spoken() { Announcements::setOutput({}); }
};
} // namespace

TEST(FailureBlockModel, PlansForThePrebuiltAndBuiltFailures) {
    const auto notFinished = FailureBlockModel::plan(Failure::notFinished(), std::nullopt, false);
    EXPECT_EQ(notFinished.mark, FailureBlockModel::Mark::exclamation);
    ASSERT_EQ(notFinished.buttons.size(), 2);
    EXPECT_EQ(notFinished.buttons[0].title, "Write Notes");
    EXPECT_EQ(styles(notFinished), (QList<Style>{Style::prominent, Style::link}));
    EXPECT_EQ(notFinished.buttons[1].title, "Show Log");
    EXPECT_FALSE(notFinished.showsProgress);

    for (const Failure* failure : {&Failure::microphoneDenied(), &Failure::claudeNotLoggedIn(),
                                   &Failure::ownershipUnknown(), &Failure::unreadableImport()}) {
        const auto plan = FailureBlockModel::plan(*failure, QString("detail"), true);
        SCOPED_TRACE(rawValue(failure->kind).toStdString());
        EXPECT_EQ(plan.title, failure->title);
        EXPECT_EQ(plan.detail, "detail");
        EXPECT_EQ(plan.buttons.size(),
                  int(failure->primary.has_value()) + int(failure->secondary.has_value()) + 1);
        EXPECT_EQ(plan.buttons.last().title, "Transcript is available");
        EXPECT_FALSE(plan.buttons.last().action);
        if (failure->primary) {
            EXPECT_EQ(plan.buttons.first().style, Style::prominent);
        }
    }

    Failure trash = Failure::from(QString("garbage"), false);
    trash.primary.reset();
    trash.secondary = Failure::Action::of(ActionKind::moveToTrash);
    EXPECT_EQ(styles(FailureBlockModel::plan(trash, std::nullopt, false)), QList<Style>{Style::destructive});
    trash.secondary = Failure::Action::of(ActionKind::playAudio);
    EXPECT_EQ(styles(FailureBlockModel::plan(trash, std::nullopt, false)), QList<Style>{Style::bordered});
    trash.secondary.reset();
    EXPECT_TRUE(FailureBlockModel::plan(trash, std::nullopt, false).buttons.isEmpty()); // neither action
}

TEST(FailureBlockModel, TheDownloadBarAppearsOnlyForPauseAndResumeAndClampsTheToolsValue) {
    struct Case {
        ActionKind primary;
        std::optional<double> progress;
        bool shows;
        std::optional<double> bar;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {ActionKind::pauseDownload, 0.4, true, 0.4},
        {ActionKind::resumeDownload, 0.4, true, 0.4},
        {ActionKind::downloadModel, 0.4, false, std::nullopt},
        {ActionKind::pauseDownload, std::nullopt, true, std::nullopt},
        {ActionKind::pauseDownload, nan, true, std::nullopt},
        {ActionKind::pauseDownload, 1.7, true, 1.0},
        {ActionKind::pauseDownload, -0.5, true, 0.0},
        {ActionKind::pauseDownload, INFINITY, true, std::nullopt},
    };
    for (const auto& c : cases) {
        Failure failure = Failure::waitingForModel(Failure::ModelDownload{0.4, false});
        failure.primary = Failure::Action::of(c.primary);
        failure.progress = c.progress;
        const auto plan = FailureBlockModel::plan(failure, std::nullopt, false);
        EXPECT_EQ(plan.showsProgress, c.shows);
        EXPECT_EQ(plan.progress, c.bar);
        if (c.shows) { // the widget's integer bar never sees the raw value
            FailureBlock block(failure, std::nullopt, {}, {});
            ASSERT_NE(block.progressBar(), nullptr);
            if (c.bar) {
                EXPECT_EQ(block.progressBar()->value(), static_cast<int>(std::lround(*c.bar * 1000)));
            } else {
                EXPECT_EQ(block.progressBar()->maximum(), 0);
            }
        }
    }
}

TEST(FailureBlockModel, AnnouncesAFailedStateOnceWhenFirstShownWhileActive) {
    Failure failed = Failure::from(QString("garbage"), false);
    ASSERT_EQ(failed.severity, Failure::Severity::failed);
    EXPECT_EQ(FailureBlockModel::announcement(failed, true),
              failed.explanation.isEmpty() ? failed.title : failed.title + ". " + failed.explanation);
    EXPECT_EQ(FailureBlockModel::announcement(failed, false), std::nullopt);
    EXPECT_EQ(FailureBlockModel::announcement(Failure::notFinished(), true), std::nullopt);
    Failure bare = failed;
    bare.explanation.clear();
    EXPECT_EQ(FailureBlockModel::announcement(bare, true), bare.title);

    Spoken spoken;
    FailureBlockModel inactive(failed, std::nullopt, {}, {});
    inactive.shown(false);
    inactive.shown(true); // becoming active later says nothing
    EXPECT_TRUE(spoken.texts.isEmpty());
    FailureBlockModel active(failed, std::nullopt, {}, {});
    active.shown(true);
    active.setFailure(bare);
    active.shown(true);
    EXPECT_EQ(spoken.texts.size(), 1);
    EXPECT_EQ(spoken.priorities, QList<int>{Announcements::highPriority});
}

TEST(FailureBlock, ButtonsPerformTheirActionsAndFallBackToAColumnWhenTheRowDoesNotFit) {
    QList<Failure::Action> performed;
    int transcripts = 0;
    FailureBlock block(
        Failure::notFinished(), QString("Started 14:05"), [&] { ++transcripts; },
        [&](const Failure::Action& action) { performed.append(action); });
    ASSERT_EQ(block.buttons().size(), 3);
    for (QAbstractButton* button : block.buttons())
        button->click();
    EXPECT_EQ(performed,
              (QList<Failure::Action>{*Failure::notFinished().primary, *Failure::notFinished().secondary}));
    EXPECT_EQ(transcripts, 1);
    EXPECT_EQ(block.titleLabel()->text(), Failure::notFinished().title);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(block.titleLabel())->role(), QAccessible::Heading);

    RowOrColumnLayout* buttons = block.buttonLayout();
    ASSERT_NE(buttons, nullptr);
    // The transcript link is an item of its own, under the row of the failure's buttons.
    EXPECT_EQ(buttons->count(), 2);
    QAbstractButton* link = block.buttons().last();
    EXPECT_EQ(link->text(), "Transcript is available");
    EXPECT_EQ(link->parentWidget(), &block);
    EXPECT_GT(block.layout()->indexOf(link), block.layout()->indexOf(buttons->parentWidget()));
    EXPECT_TRUE(buttons->fitsInRow(buttons->rowWidth()));
    EXPECT_FALSE(buttons->fitsInRow(buttons->rowWidth() - 1));
    block.resize(buttons->rowWidth() / 2, 600);
    block.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(buttons->isRow());
    block.resize(buttons->rowWidth() + 50, 600);
    QCoreApplication::processEvents();
    EXPECT_TRUE(buttons->isRow());
}

TEST(FailureBlock, FollowsAChangeOfTheTextScaleWhileOpen) {
    AppPreferences preferences(PreferenceStore::memory());
    QWidget window;
    textScaleRoot(&window, preferences);
    auto* layout = new QVBoxLayout(&window);
    auto* block = new FailureBlock(Failure::notFinished(), std::nullopt, {}, {});
    layout->addWidget(block);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(block->layout()->spacing(), 12);
    preferences.setTextScale(2);
    EXPECT_TRUE(test::processEventsUntil([&] { return block->layout()->spacing() == 24; }));
    ASSERT_NE(block->buttonLayout(), nullptr);
    EXPECT_EQ(block->buttonLayout()->spacing(), 16);
}
