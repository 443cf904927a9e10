// The settings window offscreen over fixture homes: its tabs, accessible names and texts, what
// its controls write, and PNGs of each tab, the banner, the model search popup and the Add App
// dialog.
#include "SettingsFixtures.h"
#include "TestSupport.h"
#include "UI/ManualMotion.h"
#include "ViewGeometry.h"
#include "ViewTestSupport.h"

#include "Platform/Simulated/SimAccessibilityTrust.h"
#include "Platform/Simulated/SimAutostartEntry.h"
#include "Platform/Simulated/SimulatedKeyring.h"
#include "Support/App/AppPreferences.h"
#include "Support/Config/ConfigWriteStatus.h"
#include "Support/Config/SummaryKeys.h"
#include "Support/Desktop/AccessibilityAccess.h"
#include "Support/Desktop/ExternalOpener.h"
#include "Support/Desktop/LoginItem.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/ManualClock.h"
#include "Support/QA/QAMode.h"
#include "UI/Design/DesignFont.h"
#include "UI/Design/HierarchicalStyle.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Panels/MotionEffect.h"
#include "UI/Settings/AppChooserDialog.h"
#include "UI/Settings/ModelSearchField.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Settings/SpeakerNamesRow.h"
#include "UI/Settings/SummaryKeyRow.h"
#include "UI/Setup/PrerequisiteRowView.h"
#include "UI/Setup/PrerequisiteRows.h"
#include "UI/ViewModels/Settings/ModelSearch.h"
#include "UI/ViewModels/Settings/SettingsState.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

using namespace corvane;
using namespace corvane::test;

namespace {
QJsonObject configOnDisk() {
    return QJsonDocument::fromJson(readFile(configPath())).object();
}

// The desktop's applications, as a test lists them.
class ListedApps : public DesktopApps {
public:
    QList<DesktopApp> installed() override {
        return {
            {"Corvane", "corvane", "corvane", "/x/corvane.desktop"},
            {"Example Meeting", "org.example.Meeting", "video-display", "/x/org.example.Meeting.desktop"}};
    }
};

// One window over a home, with its services in memory.
struct Window {
    // shown: the view in a window of its own; else the test shows it where it likes.
    explicit Window(const QByteArray& config, bool shown = true) {
        ExternalOpener::overrideQAMode(true);
        SummaryKeys::setShared(std::make_shared<SummaryKeys::Store>(keyring, false));
        if (!config.isNull())
            writeFile(configPath(), config);
        if (shown)
            view = std::make_unique<ViewHarness<SettingsView>>(services());
    }
    SettingsView::Services services() {
        SettingsView::Services services;
        services.preferences = &preferences;
        services.writes = &ConfigWriteStatus::shared();
        services.accessibility = &access;
        services.home = home();
        services.configPath = configPath();
        services.validate = acceptEverything;
        services.apps = std::make_shared<ListedApps>();
        services.window.refreshSetup = [this](bool force) { force ? ++forcedChecks : ++checks; };
        services.window.reloadConfig = [this] { ++reloads; };
        services.allowNotifications = [this] { ++notificationReads; };
        services.loginItem = &loginItem;
        services.tabs = &tabs;
        PrerequisiteRowsModel::Services rows;
        rows.read = [this] { return setup; };
        rows.subscribe = [this](std::function<void()> changed) {
            setupListeners.push_back(std::move(changed));
            return QMetaObject::Connection();
        };
        services.setupRows = std::move(rows);
        return services;
    }
    ~Window() {
        view.reset();
        SummaryKeys::setShared(nullptr);
        ExternalOpener::overrideQAMode(std::nullopt);
    }
    SettingsView& settings() { return view->view(); }
    void settle() {
        ASSERT_TRUE(processEventsUntil([&] { return settings().state().writesInFlight() == 0; }));
        ViewHarness<SettingsView>::settle();
    }
    template <class W> W* find(const QString& accessibleName) {
        for (W* widget : settings().findChildren<W*>())
            if (widget->accessibleName() == accessibleName)
                return widget;
        return nullptr;
    }
    void choose(const QString& picker, const QString& label) {
        auto* box = find<QComboBox>(picker);
        ASSERT_NE(box, nullptr) << picker.toStdString();
        const int index = box->findText(label);
        ASSERT_GE(index, 0) << label.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
        settle();
    }

    std::shared_ptr<SimulatedKeyring> keyring = std::make_shared<SimulatedKeyring>();
    AppPreferences preferences{PreferenceStore::memory()};
    SettingsTabs tabs{preferences};
    SimAccessibilityTrust trust;
    ManualClock clock;
    AccessibilityAccess access{trust, clock};
    int checks = 0, forcedChecks = 0, reloads = 0, notificationReads = 0;
    SimAutostartEntry autostart;
    LoginItem loginItem{autostart, false};
    PrerequisiteRowsModel::Snapshot setup;
    std::vector<std::function<void()>> setupListeners;
    void setupChanged() {
        for (const auto& listener : setupListeners)
            listener();
    }
    std::unique_ptr<ViewHarness<SettingsView>> view;
};

void keyClick(QWidget* widget, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

void keyClicks(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        keyClick(widget, c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_unknown, QString(c));
}

QStringList itemsOf(QComboBox* box) {
    QStringList items;
    for (int i = 0; box && i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}
} // namespace

TEST(SettingsView, FiveNamedTabsAtFixedIndexesAndAPngOfEach) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        setAppearance(appearance);
        Window w(R"({"ownerName": "Ana", "detection": {"watchedApps": [
            {"name": "Slack", "bundlePrefix": "com.tinyspeck.slackmacgap", "enabled": true, "autoRecord": false},
            {"name": "A meeting application with a very long name that does not fit in one row of the list",
             "bundlePrefix": "org.example.long", "enabled": false, "autoRecord": true}]}})");
        QTabWidget* tabs = w.settings().tabs();
        ASSERT_EQ(tabs->count(), 5);
        const QStringList titles{"General", "Calls", "Transcription", "Summary", "Storage"};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(tabs->tabText(i), titles[i]);
            EXPECT_FALSE(tabs->tabIcon(i).isNull());
            w.settings().openOnTab(i);
            w.settle();
            const QString name =
                QStringLiteral("settings-%1-%2")
                    .arg(titles[i].toLower(), appearance == Appearance::dark ? "dark" : "light");
            EXPECT_FALSE(w.view->snapshot(name).isEmpty());
        }
        EXPECT_EQ(w.settings().size(), QSize(620, 600));
        EXPECT_FALSE(w.settings().banner()->isVisible()) << w.view->describe().toStdString();
        EXPECT_EQ(w.preferences.value(SettingsTabs::key), QVariant(4)) << "the last tab is remembered";
    }
}

TEST(SettingsView, AnOpenWindowTurnsToTheTabAnotherWindowAsksFor) {
    Window w(QByteArray("{}"));
    w.settings().openOnTab(SettingsTabs::calls);
    w.tabs.select(SettingsTabs::summary);
    EXPECT_EQ(w.settings().currentTab(), int(SettingsTabs::summary));
    EXPECT_EQ(w.preferences.value(SettingsTabs::key), QVariant(int(SettingsTabs::summary)));
}

TEST(SettingsView, ControlsCarryTheirLabelsAsAccessibleNames) {
    Window w(QByteArray("{}"));
    const QStringList names = w.view->names();
    for (const char* label : {"Your name",
                              "Corvane shortcut",
                              "Show recording time in the system tray",
                              "Show the recording indicator",
                              "Show level meters",
                              "Show Corvane in the system tray",
                              "Notice timeout",
                              "Text size",
                              "Run Setup Again…",
                              "Version",
                              "Privacy Policy",
                              "Terms of Service",
                              "Watched apps",
                              "Add App…",
                              "Remove Slack",
                              "Prompt timeout",
                              "Stop manual recordings after silence",
                              "Backend",
                              "Model",
                              "Language",
                              "Written by",
                              "Vocabulary",
                              "Folder",
                              "Size on disk",
                              "Open Folder",
                              "Open Logs"})
        EXPECT_TRUE(names.contains(label)) << label << "\n" << w.view->describe().toStdString();
    EXPECT_EQ(itemsOf(w.find<QComboBox>("Corvane shortcut")),
              (QStringList{"Alt-Super-A", "Ctrl-Alt-Super-A", "Alt-Super-R", "Off"}));
    EXPECT_EQ(itemsOf(w.find<QComboBox>("Backend")), (QStringList{"This computer", "Server"}));
    EXPECT_TRUE(itemsOf(w.find<QComboBox>("Written by")).contains("Ollama on this computer"));
}

TEST(SettingsView, LargeTextAndTheUntrustedSpeakerRow) {
    // Put back for the tests after this one in the same process.
    const QFont font = QApplication::font();
    const std::shared_ptr<void> restore(nullptr, [font](void*) { QApplication::setFont(font); });
    setTextScale(2.0);
    Window w(QByteArray("{}"));
    w.settings().openOnTab(SettingsTabs::calls);
    w.settle();
    EXPECT_TRUE(w.view->names().contains("Allow Access…"));
    EXPECT_FALSE(w.view->snapshot("settings-calls-large-text").isEmpty());
    // One explanation at a time, the one that is true now, with its status symbol.
    const QString trusted = L10n::text("While Corvane records a huddle, it reads who is in it and who is "
                                       "speaking from the huddle window, and names each person in the "
                                       "transcript.");
    const QString untrusted =
        L10n::text("Corvane needs Accessibility access to read who is in a huddle and who "
                   "is speaking. Without it, everyone else in the call is labelled Others.");
    auto* row = w.settings().findChild<SpeakerNamesRow*>();
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(shownAccessibleNames(w.settings()).contains(untrusted));
    EXPECT_FALSE(shownAccessibleNames(w.settings()).contains(trusted));
    EXPECT_EQ(row->statusSymbol()->symbol().name, "circle");
    w.trust.change(true);
    w.clock.advance(1);
    w.settle();
    EXPECT_FALSE(w.find<QPushButton>("Allow Access…")->isVisible()) << "trusted: the explanation only";
    EXPECT_TRUE(shownAccessibleNames(w.settings()).contains(trusted));
    EXPECT_FALSE(shownAccessibleNames(w.settings()).contains(untrusted));
    EXPECT_EQ(row->statusSymbol()->symbol().name, "checkmark.circle.fill");
    EXPECT_EQ(row->statusSymbol()->symbol().tone, Symbol::Tone::secondary);
    EXPECT_FALSE(w.view->snapshot("settings-calls-speaker-names-trusted").isEmpty());
}

TEST(SettingsView, TheBannerShowsAnInvalidFilesErrorVerbatimAndGoesWhenFixed) {
    Window w(QByteArray("[1, 2]"));
    w.settle();
    ASSERT_TRUE(w.settings().banner()->isVisible());
    EXPECT_TRUE(w.view->names().contains("Open config.json"));
    EXPECT_TRUE(w.view->names().contains(L10n::text("config.json must contain a JSON object.")))
        << w.view->describe().toStdString();
    EXPECT_FALSE(w.view->snapshot("settings-banner").isEmpty());
    writeFile(configPath(), "{}");
    w.settings().state().configChanged();
    w.settle();
    // It fades out first.
    EXPECT_TRUE(processEventsUntil([&] { return !w.settings().banner()->isVisible(); }));
}

TEST(SettingsView, TheBannerRisesIntoPlaceOrFadesInPlaceUnderReducedMotion) {
    const QSizeF size(620, 80);
    const TransitionPlan in = SettingsView::bannerTransition(true, size, false);
    EXPECT_EQ(in.animation, Motion::enter);
    EXPECT_EQ(in.fromOffset, QPointF(0, 8));
    EXPECT_EQ(in.toOffset, QPointF());
    EXPECT_EQ(in.fromOpacity, 0);
    const TransitionPlan out = SettingsView::bannerTransition(false, size, false);
    EXPECT_EQ(out.animation, Motion::exit);
    EXPECT_EQ(out.toOffset, QPointF(0, 8));
    EXPECT_EQ(out.toOpacity, 0);
    for (const bool appearing : {true, false}) {
        const TransitionPlan still = SettingsView::bannerTransition(appearing, size, true);
        EXPECT_EQ(still.animation, Motion::reduced) << appearing;
        EXPECT_EQ(still.fromOffset, QPointF()) << "no movement";
        EXPECT_EQ(still.toOffset, QPointF());
    }

    // An error arriving while the window is open brings the banner, its leaving takes it away.
    Window w(QByteArray("{}"));
    w.settle();
    ASSERT_FALSE(w.settings().banner()->isVisible());
    writeFile(configPath(), "[1]");
    w.settings().state().configChanged();
    w.settle();
    EXPECT_TRUE(w.settings().banner()->isVisible());
    writeFile(configPath(), "{}");
    w.settings().state().configChanged();
    EXPECT_TRUE(processEventsUntil([&] { return !w.settings().banner()->isVisible(); }));
}

TEST(SettingsView, ChoicesReachTheModelAndThePreferences) {
    Window w(R"({"detection": {"promptTimeoutSeconds": 45}})");
    EXPECT_EQ(itemsOf(w.find<QComboBox>("Prompt timeout")),
              (QStringList{"15 seconds", "30 seconds", "45 seconds", "60 seconds"}));
    EXPECT_EQ(w.find<QComboBox>("Prompt timeout")->currentText(), "45 seconds");
    w.choose("Prompt timeout", "30 seconds");
    EXPECT_EQ(configOnDisk()["detection"].toObject()["promptTimeoutSeconds"].toDouble(), 30);
    EXPECT_EQ(itemsOf(w.find<QComboBox>("Prompt timeout")),
              (QStringList{"15 seconds", "30 seconds", "60 seconds"}));

    w.choose("Corvane shortcut", "Off");
    EXPECT_EQ(w.preferences.shortcut(), "off");
    w.choose("Notice timeout", "Until I dismiss");
    EXPECT_EQ(w.preferences.noticeTimeout(), 0);
    w.choose("Stop manual recordings after silence", "Never");
    EXPECT_EQ(w.preferences.manualSilenceMinutes(), 0);
    w.choose("Text size", QLocale().toString(125) + QLocale().percent());
    EXPECT_EQ(w.preferences.textScale(), 1.25);

    const int reloads = w.reloads;
    w.choose("Backend", "This computer");
    EXPECT_EQ(w.reloads, reloads) << "choosing the current backend writes nothing";
    w.choose("Backend", "Server");
    EXPECT_EQ(configOnDisk()["transcription"].toObject()["backend"], "server");
    QWidget* transcription = w.settings().tab(SettingsTabs::transcription);
    EXPECT_TRUE(w.find<QLineEdit>("Server URL")->isVisibleTo(transcription));
    EXPECT_FALSE(w.find<QComboBox>("Model")->isVisibleTo(transcription));

    w.settings().openOnTab(SettingsTabs::calls);
    w.settle();
    QToolButton* remove = w.find<QToolButton>("Remove Slack");
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(shownToolTip(remove->toolTip()), "Remove Slack");
    remove->click();
    w.settle();
    EXPECT_EQ(configOnDisk()["detection"].toObject()["watchedApps"].toArray(), QJsonArray{});
}

TEST(SettingsView, TypedNameIsWrittenWhenItsFieldLosesFocusOnly) {
    Window w(R"({"ownerName": "Ana"})");
    w.settings().activateWindow();
    auto* name = w.find<QLineEdit>("Your name");
    ASSERT_NE(name, nullptr);
    name->setFocus();
    keyClicks(name, " Bea");
    w.settle();
    EXPECT_EQ(configOnDisk()["ownerName"], "Ana") << "typing writes nothing";
    keyClick(name, Qt::Key_Return);
    w.settle();
    EXPECT_EQ(configOnDisk()["ownerName"], "Ana Bea");
}

TEST(SettingsView, AWheelOverAnUnfocusedSettingScrollsAndReturnInVocabularyCommits) {
    Window w(R"({"vocabulary": ["Corvane"]})");
    w.settings().activateWindow();
    auto* timeout = w.find<QComboBox>("Notice timeout");
    ASSERT_NE(timeout, nullptr);
    const QString shown = timeout->currentText();
    QScrollArea* page = nullptr;
    for (QWidget* parent = timeout->parentWidget(); parent && !page; parent = parent->parentWidget())
        page = qobject_cast<QScrollArea*>(parent);
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->verticalScrollBar()->maximum(), 0) << "the tab scrolls";
    for (int turn = 0; turn < 3; ++turn) {
        const QPointF at = timeout->rect().center();
        QWheelEvent wheel(at, timeout->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(timeout, &wheel);
    }
    w.settle();
    EXPECT_EQ(timeout->currentText(), shown) << "scrolling past a setting changes nothing";
    EXPECT_EQ(w.preferences.noticeTimeout(), AppPreferences(PreferenceStore::memory()).noticeTimeout());
    EXPECT_GT(page->verticalScrollBar()->value(), 0);

    w.settings().openOnTab(SettingsTabs::summary);
    w.settle();
    auto* vocabulary = w.find<QPlainTextEdit>("Vocabulary");
    ASSERT_NE(vocabulary, nullptr);
    vocabulary->setFocus();
    vocabulary->moveCursor(QTextCursor::End);
    keyClicks(vocabulary, ", Tavlo");
    keyClick(vocabulary, Qt::Key_Return);
    w.settle();
    EXPECT_EQ(vocabulary->toPlainText(), "Corvane, Tavlo") << "no line break in a term";
    EXPECT_EQ(configOnDisk()["vocabulary"].toArray(), (QJsonArray{"Corvane", "Tavlo"}));
}

TEST(SettingsView, SummaryServicesShowTheirRowsAndTheKeyRowSaves) {
    Window w(R"({"summary": {"backend": "anthropic-api", "apiKeyEnv": "ANTHROPIC_API_KEY"}})");
    w.settings().openOnTab(SettingsTabs::summary);
    w.settle();
    auto* keyRow = w.settings().findChild<SummaryKeyRow*>();
    ASSERT_NE(keyRow, nullptr);
    ASSERT_TRUE(keyRow->isVisibleTo(&w.settings()));
    EXPECT_TRUE(keyRow->isEntering());
    QLineEdit* key = keyRow->keyField();
    EXPECT_EQ(key->accessibleName(), "API key");
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(w.find<QPushButton>("Save")->isEnabled()) << "blank: Save disabled";
    EXPECT_FALSE(w.view->snapshot("settings-summary-key-entry").isEmpty());

    w.keyring->setUnavailable(QStringLiteral("locked"));
    key->setText(" sk-secret\n");
    keyClick(key, Qt::Key_Return);
    w.settle();
    EXPECT_TRUE(w.view->names().contains("The keyring did not accept the key. Try again."));
    EXPECT_EQ(key->text(), " sk-secret\n") << "a refused save keeps the draft";

    w.keyring->setUnavailable(std::nullopt);
    keyClick(key, Qt::Key_Return);
    w.settle();
    EXPECT_FALSE(keyRow->isEntering());
    EXPECT_TRUE(key->text().isEmpty());
    EXPECT_TRUE(w.view->names().contains("Saved in your keyring"));
    for (const AccessibleNode& node : w.view->tree())
        EXPECT_FALSE(node.name.contains("sk-secret") || node.text.contains("sk-secret"));
    EXPECT_FALSE(w.view->snapshot("settings-summary-key-saved").isEmpty());
    auto* mark = keyRow->findChild<SymbolImage*>("savedMark");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->toneColor(), color(mark->palette(), HierarchicalStyle::secondary))
        << "the secondary tone";

    // A refused replacement stays said after Cancel, until the next attempt.
    const QString refused = "The keyring did not accept the key. Try again.";
    const auto inRow = [&](const QString& name) {
        for (QPushButton* button : keyRow->findChildren<QPushButton*>())
            if (button->accessibleName() == name)
                return button;
        return static_cast<QPushButton*>(nullptr);
    };
    inRow("Replace…")->click();
    w.settle();
    w.keyring->setUnavailable(QStringLiteral("locked"));
    key->setText("sk-other");
    keyClick(key, Qt::Key_Return);
    w.settle();
    EXPECT_TRUE(shownAccessibleNames(w.settings()).contains(refused));
    inRow("Cancel")->click();
    w.settle();
    EXPECT_FALSE(keyRow->isEntering());
    EXPECT_FALSE(shownAccessibleNames(w.settings()).contains(refused))
        << "the saved state says nothing of it";
    inRow("Replace…")->click();
    w.settle();
    EXPECT_TRUE(shownAccessibleNames(w.settings()).contains(refused)) << "back with the field";
    w.keyring->setUnavailable(std::nullopt);
    key->setText("sk-other");
    keyClick(key, Qt::Key_Return);
    w.settle();
    EXPECT_FALSE(keyRow->isEntering());

    w.keyring->setRemoveFails(QStringLiteral("locked"));
    w.find<QPushButton>("Remove")->click();
    w.settle();
    EXPECT_FALSE(keyRow->isEntering()) << "a failed removal stays saved";
    EXPECT_TRUE(w.view->names().contains("The keyring did not remove the key. Try again."));

    w.choose("Written by", "Off");
    EXPECT_EQ(configOnDisk()["summary"].toObject()["backend"], "none");
    EXPECT_TRUE(w.view->names().contains("Corvane writes the transcript only."));
    EXPECT_FALSE(w.find<QPushButton>("Check Setup")->isVisibleTo(&w.settings()));
}

TEST(ModelSearchField, PopupOfTwoHundredModelsFiltersAndPicks) {
    QStringList models;
    for (int i = 0; i < 200; ++i)
        models << QStringLiteral("provider-%1/model-%2").arg(i % 7).arg(i);
    ViewHarness<ModelSearchField> h;
    QString chosen;
    h.view().choose = [&](const QString& identifier) { chosen = identifier; };
    h.view().setModels(models, "provider-3/model-3");
    EXPECT_EQ(h.view().button()->text(), "provider-3/model-3");
    h.view().open();
    ModelSearchPanel* panel = h.view().panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->size(), QSize(380, 420));
    EXPECT_EQ(panel->searchField()->accessibleName(), "Search models");
    EXPECT_EQ(panel->searchField()->placeholderText(), "Search 200 models");
    EXPECT_EQ(panel->countLine()->text(), "200 of 200 models");
    keyClicks(panel->searchField(), "model-1");
    EXPECT_EQ(panel->countLine()->text(),
              QStringLiteral("%1 of 200 models").arg(ModelSearch::models(models, "model-1").size()));
    EXPECT_FALSE(saveSnapshot(*panel, "model-search-popup").isEmpty());
    keyClick(panel->searchField(), Qt::Key_Down);
    keyClick(panel->searchField(), Qt::Key_Return);
    EXPECT_EQ(chosen, ModelSearch::models(models, "model-1").at(1));

    h.view().open();
    panel = h.view().panel();
    keyClicks(panel->searchField(), " my-model ");
    ASSERT_TRUE(panel->typedButton()->isVisible());
    EXPECT_EQ(panel->typedButton()->text(), "Use “my-model”");
    EXPECT_FALSE(saveSnapshot(*panel, "model-search-popup-typed").isEmpty());
    keyClick(panel->searchField(), Qt::Key_Return);
    EXPECT_EQ(chosen, "my-model");
}

// The rows on screen are the ones a click picks, also when a query reorders only the middle ones;
// and the panel is a window that assistive technologies reach.
TEST(ModelSearchField, RowsFollowEveryReorderAndThePanelIsReadable) {
    const QStringList models{"p/a1", "p/y", "p/x", "p/z"};
    ViewHarness<ModelSearchField> h;
    QString chosen;
    h.view().choose = [&](const QString& identifier) { chosen = identifier; };
    h.view().setModels(models, "");
    h.view().open();
    ModelSearchPanel* panel = h.view().panel();
    ASSERT_NE(panel, nullptr);
    const auto rows = [&] {
        QStringList shown;
        for (int i = 0; i < panel->list()->count(); ++i)
            shown << panel->list()->item(i)->data(Qt::UserRole).toString();
        return shown;
    };
    EXPECT_EQ(rows(), models);
    keyClicks(panel->searchField(), "p");
    EXPECT_EQ(rows(), (QStringList{"p/a1", "p/x", "p/y", "p/z"})) << "same first and last, the middle sorted";
    QListWidgetItem* second = panel->list()->item(1);
    panel->list()->itemClicked(second);
    EXPECT_EQ(chosen, "p/x") << "the row clicked is the identifier written";

    h.view().open();
    panel = h.view().panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->windowType(), Qt::Popup);
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(application, nullptr);
    bool reached = false;
    for (int i = 0; i < application->childCount(); ++i)
        if (QAccessibleInterface* child = application->child(i); child && child->object() == panel)
            reached = true;
    EXPECT_TRUE(reached) << "a window of the application's accessible tree";
}

TEST(AppChooserDialog, FiltersTheInstalledAppsAndAddsOnlyASelection) {
    QList<DesktopApp> apps{
        {"Example Meeting", "org.example.Meeting", "video-display", "/x/org.example.Meeting.desktop"},
        {"Files", "org.gnome.Nautilus", "system-file-manager", "/x/org.gnome.Nautilus.desktop"},
        {"Slack", "com.slack.Slack", "", "/x/com.slack.Slack.desktop"}};
    ViewHarness<AppChooserDialog> h(apps);
    EXPECT_FALSE(h.view().addButton()->isEnabled()) << "no selection: Add disabled";
    EXPECT_TRUE(h.view().addButton()->isDefault());
    EXPECT_EQ(h.view().filterField()->accessibleName(), "Search applications");
    EXPECT_FALSE(h.snapshot("add-app-dialog").isEmpty());
    h.view().setFilter("meet");
    int shown = 0;
    for (int i = 0; i < h.view().list()->count(); ++i)
        shown += h.view().list()->item(i)->isHidden() ? 0 : 1;
    EXPECT_EQ(shown, 1);
    h.view().list()->setCurrentRow(0);
    ASSERT_TRUE(h.view().selection().has_value());
    EXPECT_EQ(h.view().selection()->identifier, "org.example.Meeting");
    EXPECT_TRUE(h.view().addButton()->isEnabled());
}

TEST(ModelSearchField, TheQAVariableOpensThePopupWithItsQueryOnlyWhenThereAreModels) {
    ASSERT_TRUE(QAMode::isActive());
    qputenv("CORVANE_TEST_MODEL_SEARCH", "gpt ");
    const auto log = [] {
        Log::waitUntilWritten();
        return QString::fromUtf8(readFile(home() + "/logs/app.log"));
    };
    {
        ViewHarness<ModelSearchField> none;
        EXPECT_EQ(none.view().panel(), nullptr);
    }
    EXPECT_FALSE(log().contains("qa hooks: model search open"));

    auto field = std::make_unique<ModelSearchField>();
    field->setModels({"openlab/gpt-x", "gpt-open", "other/model"}, {});
    field->show();
    ViewHarness<QWidget>::settle();
    ASSERT_NE(field->panel(), nullptr);
    EXPECT_EQ(field->panel()->searchField()->text(), "gpt ") << "the query is taken untrimmed";
    EXPECT_EQ(field->panel()->countLine()->text(), "2 of 3 models");
    EXPECT_TRUE(log().contains("INFO qa hooks: model search open with 2 of 3 models"));
    // Each time the field comes on screen again (another tab, the window reopened).
    field->panel()->close();
    field->hide();
    ViewHarness<QWidget>::settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(field->panel(), nullptr);
    field->show();
    ViewHarness<QWidget>::settle();
    ASSERT_NE(field->panel(), nullptr);
    EXPECT_EQ(log().count("INFO qa hooks: model search open with 2 of 3 models"), 2);
    field.reset();
    qunsetenv("CORVANE_TEST_MODEL_SEARCH");
}

TEST(SettingsView, AddAppAddsTheChosenDesktopEntryOnce) {
    Window w(QByteArray("{}"));
    w.settings().openOnTab(SettingsTabs::calls);
    w.settle();
    for (int round = 0; round < 2; ++round) {
        w.find<QPushButton>("Add App…")->click();
        ViewHarness<QWidget>::settle();
        auto* dialog = w.settings().findChild<AppChooserDialog*>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->list()->findItems("Corvane", Qt::MatchExactly).isEmpty())
            << "Corvane never watches its own sound";
        dialog->list()->setCurrentRow(0);
        dialog->addButton()->click();
        w.settle();
        ASSERT_TRUE(processEventsUntil([&] { return !w.settings().findChild<AppChooserDialog*>(); }));
    }
    QStringList prefixes;
    for (const auto& app : configOnDisk()["detection"].toObject()["watchedApps"].toArray())
        prefixes << app.toObject()["bundlePrefix"].toString();
    EXPECT_EQ(prefixes.count("org.example.Meeting"), 1) << prefixes.join(", ").toStdString();
    EXPECT_TRUE(w.view->names().contains("Remove Example Meeting"));
}

TEST(SettingsView, TheSharedRowsStandInTheirTabsAndAllowNotificationsReadsTheServerAgain) {
    Window w(R"({"summary": {"backend": "claude-cli"}})");
    PrerequisiteCheck engine;
    engine.name = QStringLiteral("whisper-cli");
    engine.ok = true;
    PrerequisiteCheck claude;
    claude.name = QStringLiteral("claude");
    claude.ok = true;
    PrerequisiteCheck login;
    login.name = QStringLiteral("claude-login");
    login.reason = QStringLiteral("not-logged-in");
    PrerequisiteCheck model;
    model.name = QStringLiteral("summary-model");
    w.setup.checks = {engine, claude, login, model};
    w.setupChanged();
    w.settle();

    QWidget* general = w.settings().tab(SettingsTabs::general);
    auto* toggle = general->findChild<QCheckBox*>("openAtLogin");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->accessibleName(), "Open Corvane at login");
    toggle->click();
    EXPECT_TRUE(w.autostart.enabled);
    for (auto* button : general->findChildren<QPushButton*>())
        if (button->text() == "Allow Notifications…")
            button->click();
    EXPECT_EQ(w.notificationReads, 1);

    w.settings().openOnTab(SettingsTabs::transcription);
    w.settle();
    const QStringList transcription = accessibleNames(*w.settings().tab(SettingsTabs::transcription));
    EXPECT_TRUE(transcription.contains("Setup status")) << transcription.join(", ").toStdString();
    EXPECT_TRUE(transcription.contains("Transcription engine"));
    EXPECT_TRUE(transcription.contains("Check Again"));
    EXPECT_TRUE(transcription.contains("Log In to Claude…"));
    w.view->snapshot("settings-transcription-setup-status");

    w.settings().openOnTab(SettingsTabs::summary);
    w.settle();
    QWidget* summary = w.settings().tab(SettingsTabs::summary);
    const auto* rows = summary->findChild<PrerequisiteRows*>();
    ASSERT_NE(rows, nullptr);
    QStringList ids;
    for (const auto* view : rows->rowViews())
        ids << view->row().id;
    EXPECT_EQ(ids, (QStringList{"claude", "claude-login"})) << "the model field stands for its row";
    EXPECT_EQ(rows->findChild<QPushButton*>("checkAgain"), nullptr) << "the tab has Check Setup";
    w.view->snapshot("settings-summary-setup-rows");

    w.choose("Written by", "Off");
    EXPECT_FALSE(rows->isVisibleTo(summary));
}

// Every tab as the application opens the window on a 1366×768 screen, in light and dark, with the
// desktop's text at 100, 150 and 200 % (the settings window follows the desktop's text size, not
// the text-size setting): the window keeps its size, its rows fit their column, a tab that needs
// more height scrolls down.
TEST(SettingsWindowPictures, EveryTabFitsItsFixedWindowAtEveryTextSize) {
    QString why;
    ASSERT_TRUE(onLaptopScreen(&why)) << why.toStdString();
    for (const PictureCase& picture : pictureCases()) {
        PictureScope scope(picture);
        setTextScale(picture.factor);
        Design::overrideFontRatio(picture.factor);
        const std::shared_ptr<void> restore(nullptr, [](void*) { Design::overrideFontRatio(std::nullopt); });
        Window w(R"({"ownerName": "Ana", "detection": {"watchedApps": [
            {"name": "Slack", "bundlePrefix": "com.tinyspeck.slackmacgap", "enabled": true, "autoRecord": false},
            {"name": "A meeting application with a very long name that does not fit in one row of the list",
             "bundlePrefix": "org.example.long", "enabled": false, "autoRecord": true}]},
            "summary": {"backend": "openai-compatible", "baseURL": "http://127.0.0.1:11434/v1"}})",
                 false);
        PictureWindows windows(
            [&](AppWindow, ShellWindow& window) { window.setContent(new SettingsView(w.services())); });
        ShellWindow& window = windows.show(AppWindow::settings);
        auto* settings = window.findChild<SettingsView*>();
        ASSERT_NE(settings, nullptr);
        for (int tab = 0; tab < settings->tabs()->count(); ++tab) {
            settings->openOnTab(tab);
            const QString name = QStringLiteral("settings-%1-%2").arg(tab).arg(picture.suffix());
            const QStringList faults = takePicture(window, name);
            EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << "\n" << faults.join('\n').toStdString();
            EXPECT_EQ(settings->size(), QSize(620, 600)) << name.toStdString();
        }
        const QList<QToolButton*> removes = settings->findChildren<QToolButton*>("removeApp");
        ASSERT_EQ(removes.size(), 2);
        for (const QToolButton* remove : removes)
            EXPECT_EQ(remove->iconSize().height(), int(std::lround(16 * picture.factor)))
                << "the Remove symbol is as large as its row's text";
        // The tabs' symbols and the menus' grow with their text too.
        const QTabBar* bar = settings->tabs()->tabBar();
        const QMenu* menu = window.findChild<QMenu*>();
        ASSERT_NE(menu, nullptr);
        const int menuIcon = menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu);
        if (picture.factor > 1) {
            EXPECT_GT(bar->iconSize().height(), 16) << picture.suffix().toStdString();
            EXPECT_GT(menuIcon, 16) << picture.suffix().toStdString();
        } else {
            EXPECT_EQ(bar->iconSize().height(), 16);
            EXPECT_EQ(menuIcon, 16);
        }
        EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "a window of a fixed size";
    }
}

// The key row's check mark bounces once for each save (not under reduced motion), and a row that
// comes into a shown tab with a change of service fades in with the tab's change of state.
TEST(SettingsView, EachSaveBouncesTheKeysCheckMarkAndARowComingIntoTheTabFadesIn) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        ManualMotion motion;
        motion.desktop.setReducesMotion(reduce);
        Window w(R"({"summary": {"backend": "anthropic-api", "apiKeyEnv": "ANTHROPIC_API_KEY"}})");
        w.settings().openOnTab(SettingsTabs::summary);
        w.settle();
        auto* keyRow = w.settings().findChild<SummaryKeyRow*>();
        ASSERT_NE(keyRow, nullptr);
        keyRow->keyField()->setText("sk-secret");
        keyClick(keyRow->keyField(), Qt::Key_Return);
        w.settle();
        ASSERT_FALSE(keyRow->isEntering());
        EXPECT_EQ(keyRow->saves(), 1);
        motion.clock.advance(0.15);
        const double lift =
            MotionEffect::of(keyRow->savedMark())->look(MotionEffect::Layer::bounce).offset.y();
        if (reduce)
            EXPECT_EQ(lift, 0);
        else
            EXPECT_NEAR(lift, -2, 0.1);
        motion.settle();

        // Off hides the model's row; a service again brings it back, fading in.
        w.choose("Written by", "Off");
        motion.settle();
        w.choose("Written by", "Anthropic API");
        QList<const MotionEffect*> coming;
        for (QWidget* widget : w.settings().findChildren<QWidget*>())
            if (const MotionEffect* effect = MotionEffect::find(widget);
                effect && effect->combined().opacity < 1 && widget->isVisible())
                coming << effect;
        EXPECT_FALSE(coming.isEmpty()) << "the rows that came fade in";
        motion.settle();
        for (const MotionEffect* effect : coming)
            EXPECT_EQ(effect->combined().opacity, 1);
        EXPECT_FALSE(motion.player.isTicking());
    }
}
