// The setup status list and the login item row drawn offscreen from fixture states: what they
// show, what a screen reader reads of them, where their buttons lead, and a PNG of each state.
#include "UI/Setup/PrerequisiteRows.h"
#include "UI/Setup/LoginItemRow.h"
#include "UI/Setup/PrerequisiteRowView.h"

#include "ViewTestSupport.h"

#include "Platform/Simulated/SimAutostartEntry.h"
#include "Support/App/AppPreferences.h"
#include "Support/Desktop/LoginItem.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/ViewModels/Setup/LoginItemRowModel.h"
#include "UI/ViewModels/Setup/PrerequisiteRowsModel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

using namespace corvane;
using namespace corvane::test;

namespace {

PrerequisiteCheck check(const char* name, bool ok, std::optional<QString> reason = std::nullopt) {
    PrerequisiteCheck c;
    c.name = QString::fromLatin1(name);
    c.ok = ok;
    c.reason = std::move(reason);
    return c;
}

// The list in a window of its own width, under a text scale root, over a scripted service.
struct List {
    // Put back when the list goes, as ViewHarness does.
    QPalette palette = QApplication::palette();
    AppPreferences preferences{PreferenceStore::memory()};
    PrerequisiteRowsModel::Snapshot state;
    std::function<void()> changed;
    std::vector<PrerequisiteRow::Action::Kind> performed;
    int pauses = 0, downloads = 0;
    std::vector<bool> refreshes;
    QList<QUrl> opened;

    std::unique_ptr<PrerequisiteRowsModel> model;
    std::unique_ptr<QWidget> window;

    explicit List(PrerequisiteRowsModel::Selection selection = PrerequisiteRowsModel::Selection::all,
                  double textScale = 1.0) {
        preferences.setTextScale(textScale);
        PrerequisiteRowsModel::Services s;
        s.read = [this] { return state; };
        s.subscribe = [this](std::function<void()> f) {
            changed = std::move(f);
            return QMetaObject::Connection();
        };
        s.refresh = [this](bool force) { refreshes.push_back(force); };
        s.pause = [this] { ++pauses; };
        s.download = [this] { ++downloads; };
        s.openExternally = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
        s.home = QStringLiteral("/home/ada/corvane");
        model = std::make_unique<PrerequisiteRowsModel>(std::move(s), selection);
        window = std::make_unique<QWidget>();
        new TextScaleRoot(window.get(), preferences, std::nullopt);
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(new PrerequisiteRows(*model));
        layout->addStretch(1);
        window->resize(int(520 * textScale), int(360 * textScale));
        window->show();
        settle();
    }
    ~List() {
        window.reset();
        QApplication::setPalette(palette);
    }
    void publish() {
        changed();
        settle();
    }
    static void settle() { ViewHarness<QWidget>::settle(); }
    PrerequisiteRows& rows() { return *window->findChild<PrerequisiteRows*>(); }
    QStringList names() { return accessibleNames(*window); }
    QString describe() { return describeAccessibleTree(*window); }
    QAbstractButton* button(const QString& title) {
        for (auto* b : window->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(window.get()) && b->text() == title)
                return b;
        return nullptr;
    }
    QString snapshot(const QString& name) {
        settle();
        return saveSnapshot(*window, name);
    }
};

} // namespace

TEST(PrerequisiteRows, CheckingShowsOnlyItsLineUntilChecksAreKnown) {
    List list;
    list.state.checking = true;
    list.publish();
    EXPECT_TRUE(list.names().contains("Checking setup…")) << list.describe().toStdString();
    ASSERT_NE(list.button("Check Again"), nullptr);
    EXPECT_FALSE(list.button("Check Again")->isEnabled());
    EXPECT_TRUE(list.rows().rowViews().isEmpty());
    list.snapshot("prerequisites-checking");

    list.state.checks = {check("whisper-cli", true), check("ffmpeg", false),
                         check("ggml-large-v3-turbo.bin", true)};
    list.publish();
    EXPECT_FALSE(list.names().contains("Checking setup…"));
    EXPECT_EQ(list.rows().rowViews().size(), 3);
    const auto names = list.names();
    EXPECT_TRUE(names.contains("Transcription engine"));
    EXPECT_TRUE(names.contains("Audio conversion: ffmpeg"));
    EXPECT_TRUE(names.contains("Copy Command"));
    EXPECT_TRUE(list.describe().contains("the installed copy of ffmpeg")) << list.describe().toStdString();
    EXPECT_FALSE(list.button("Check Again")->isEnabled()) << "a re-check still runs";

    list.state.checking = false;
    list.publish();
    list.button("Check Again")->click();
    EXPECT_EQ(list.refreshes, std::vector<bool>{true});
    list.snapshot("prerequisites-checked");

    // Only the row whose mark changed plays the change.
    list.state.checks[1].ok = true;
    list.publish();
    const auto views = list.rows().rowViews();
    ASSERT_EQ(views.size(), 3);
    for (PrerequisiteRowView* view : views) {
        auto* icon = view->findChild<QWidget*>("okIcon");
        ASSERT_NE(icon, nullptr) << view->row().id.toStdString();
        EXPECT_EQ(icon->parentWidget()->graphicsEffect() != nullptr, view->row().id == "ffmpeg")
            << view->row().id.toStdString();
    }
}

TEST(PrerequisiteRows, TheModelsRowFollowsTheDownloadAndItsProgress) {
    List list;
    list.state.checks = {check("whisper-cli", true), check("ggml-large-v3-turbo.bin", false)};
    list.state.downloading = true;
    list.publish();
    auto* bar = list.window->findChild<QProgressBar*>("downloadProgress");
    ASSERT_NE(bar, nullptr) << list.describe().toStdString();
    EXPECT_EQ(bar->maximum(), 0) << "no size yet: indeterminate";
    EXPECT_TRUE(list.describe().contains("Preparing download…"));
    EXPECT_TRUE(list.names().contains("Pause"));
    list.snapshot("prerequisites-downloading-unknown-size");

    // Progress alone moves the bar and keeps the rows (and their focus).
    QAbstractButton* pause = list.button("Pause");
    list.state.progress = {QStringLiteral("ggml-large-v3-turbo.bin"), 400'000'000, 1'600'000'000};
    list.publish();
    EXPECT_EQ(list.button("Pause"), pause);
    EXPECT_EQ(bar->maximum(), 1000);
    EXPECT_EQ(bar->value(), 250);
    const QString text = PrerequisiteRowsModel::bytes(4e8) + " of " + PrerequisiteRowsModel::bytes(1.6e9);
    EXPECT_TRUE(list.describe().contains(text)) << list.describe().toStdString();
    list.snapshot("prerequisites-downloading");
    pause->click();
    EXPECT_EQ(list.pauses, 1);

    // Numbers no count can hold draw a full bar and crash nothing.
    list.state.progress = {QStringLiteral("ggml-large-v3-turbo.bin"), 1e30, std::nan("")};
    list.publish();
    EXPECT_EQ(bar->maximum(), 0);
    list.state.progress.total = 1e29;
    list.publish();
    EXPECT_EQ(bar->value(), 1000);

    list.state.downloading = false;
    list.state.paused = true;
    list.publish();
    ASSERT_NE(list.button("Resume"), nullptr);
    list.button("Resume")->click();
    EXPECT_EQ(list.downloads, 1);
}

TEST(PrerequisiteRows, AFailureShowsInTheFailingModelsRowOrUnderTheRowsWithTheLog) {
    List list;
    list.state.failure = SetupFailure{SetupFailure::Kind::noSpace,
                                      QStringLiteral("There is not enough room on this disk for the model.")};
    list.state.checks = {check("whisper-cli", true), check("ggml-large-v3-turbo.bin", false)};
    list.publish();
    EXPECT_EQ(list.describe().count("There is not enough room"), 1) << list.describe().toStdString();
    EXPECT_EQ(list.button("Show Setup Log"), nullptr);
    EXPECT_NE(list.button("Open Storage…"), nullptr);
    list.snapshot("prerequisites-models-failing");

    list.state.checks = {check("whisper-cli", true), check("ggml-large-v3-turbo.bin", true)};
    list.publish();
    EXPECT_EQ(list.describe().count("There is not enough room"), 1);
    ASSERT_NE(list.button("Show Setup Log"), nullptr);
    auto* failure = list.window->findChild<QLabel*>("failure");
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->textInteractionFlags() & Qt::TextSelectableByMouse);
    list.button("Show Setup Log")->click();
    EXPECT_EQ(list.opened, QList<QUrl>{QUrl::fromLocalFile("/home/ada/corvane/logs/setup.log")});
    list.snapshot("prerequisites-failure-line");
}

TEST(PrerequisiteRows, LargestTextDarkAndLongDetails) {
    const QPalette light = QApplication::palette();
    setAppearance(Appearance::dark);
    List list(PrerequisiteRowsModel::Selection::all, 2.0);
    PrerequisiteCheck engine = check("whisper-cli", false, QStringLiteral("invalid-override"));
    engine.path = QStringLiteral("/opt/a/very/long/path/that/somebody/typed/into/config/json/whisper-cli");
    list.state.checks = {engine, check("claude", true), check("claude-login", false, "not-logged-in")};
    list.publish();
    const auto views = list.rows().rowViews();
    ASSERT_FALSE(views.isEmpty());
    auto* icon = views[0]->findChild<QWidget*>("missingIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->parentWidget()->width(), 40) << "20 points times the largest scale";
    EXPECT_TRUE(list.names().contains("Choose Engine…"));
    EXPECT_TRUE(list.names().contains("Log In to Claude…"));
    list.snapshot("prerequisites-largest-dark");
    list.palette = light;
}

TEST(PrerequisiteRows, TheSummarySelectionShowsOnlyItsRows) {
    List list(PrerequisiteRowsModel::Selection::summary);
    list.state.checking = true;
    list.state.checks = {check("whisper-cli", false), check("claude", false),
                         check("anthropic-api-key", false)};
    list.publish();
    EXPECT_EQ(list.button("Check Again"), nullptr);
    EXPECT_FALSE(list.names().contains("Checking setup…"));
    const auto views = list.rows().rowViews();
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views[0]->row().id, "claude");
    EXPECT_TRUE(list.names().contains("Install Claude Code…"));
}

TEST(LoginItemRow, TheToggleTheApprovalLineAndTheFailure) {
    qputenv("CORVANE_TEST_LOGIN_ITEM", "requires-approval");
    SimAutostartEntry entry;
    LoginItem item(entry, false);
    int approvals = 0;
    LoginItemRowModel model(item, [&] {
        ++approvals;
        return true;
    });
    ViewHarness<LoginItemRow> h(model);
    h.view().resize(480, 120);
    EXPECT_TRUE(h.view().toggle()->isChecked()) << "waiting for approval reads on";
    auto names = h.names();
    EXPECT_TRUE(names.contains("Open Corvane at login")) << h.describe().toStdString();
    EXPECT_TRUE(h.describe().contains("Waiting for approval in Settings")) << h.describe().toStdString();
    EXPECT_TRUE(h.view().findChild<QWidget*>("approval")->isVisibleTo(&h.view()));
    ASSERT_TRUE(names.contains("Approve in Login Items…"));
    for (auto* button : h.view().findChildren<QAbstractButton*>())
        if (button->text() == "Approve in Login Items…")
            button->click();
    EXPECT_EQ(approvals, 1);
    h.snapshot("login-item-waiting");

    qunsetenv("CORVANE_TEST_LOGIN_ITEM");
    entry.failure = QStringLiteral("~/.config/autostart is not writable");
    h.view().toggle()->click();
    h.settle();
    EXPECT_FALSE(h.view().toggle()->isChecked());
    EXPECT_TRUE(h.names().contains("~/.config/autostart is not writable"));
    EXPECT_FALSE(h.view().findChild<QWidget*>("approval")->isVisibleTo(&h.view()));
    auto* failure = h.view().findChild<QLabel*>("failure");
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->textInteractionFlags() & Qt::TextSelectableByMouse);
    h.snapshot("login-item-failed");
}
