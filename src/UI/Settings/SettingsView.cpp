#include "UI/Settings/SettingsView.h"

#include "Support/App/AppPreferences.h"
#include "Support/Config/ConfigWriteStatus.h"
#include "Support/Desktop/ExternalOpener.h"
#include "Support/Foundation/L10n.h"
#include "UI/Design/AttentionLabel.h"
#include "UI/Design/DesignFont.h"
#include "UI/Design/MotionPolicy.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/SymbolRenderer.h"
#include "UI/Design/TextRole.h"
#include "UI/Design/VerticalScrollArea.h"
#include "UI/Design/WheelGuard.h"
#include "UI/Settings/AppChooserDialog.h"
#include "UI/Settings/CallsSettingsTab.h"
#include "UI/Settings/GeneralSettingsTab.h"
#include "UI/Settings/SettingsForm.h"
#include "UI/Settings/SpeakerNamesRow.h"
#include "UI/Settings/StorageSettingsTab.h"
#include "UI/Settings/SummarySettingsTab.h"
#include "UI/Settings/TranscriptionSettingsTab.h"
#include "UI/Setup/LoginItemRow.h"
#include "UI/Setup/PrerequisiteRows.h"
#include "UI/ViewModels/Settings/SettingsState.h"
#include "UI/ViewModels/Setup/LoginItemRowModel.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

namespace {
// A tab scrolls down when its rows need more height than the window has.
QWidget* scrolling(QWidget* content) {
    auto* area = new VerticalScrollArea;
    area->replaceContent(content);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

// The desktop's text size where the five tab titles fit the fixed window, else the largest size
// down to the standard one at which they do: the Calls window's sidebar caps its text too.
void fitTabTitles(QTabBar* bar, int width) {
    const int least = int(std::lround(TextRole::body.pointSize(TextScale::standard)));
    QFont font = bar->font();
    for (int size = int(std::floor(Design::pixelSize(font))); size > least; --size) {
        if (bar->sizeHint().width() <= width)
            return;
        font.setPixelSize(size - 1);
        bar->setFont(font);
    }
}

QIcon tabIcon(const char* symbol, const QPalette& palette) {
    return QIcon(QPixmap::fromImage(
        Design::renderSymbol(QString::fromLatin1(symbol), 16, 2.0, palette.color(QPalette::WindowText))));
}
} // namespace

SettingsView::SettingsView(Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)),
      state_(std::make_unique<SettingsState>(services_.configPath, services_.validate)) {
    setFixedSize(620, 600);
    // The tabs scroll: a wheel over a setting passes it by.
    Design::WheelGuard::install();
    controller_ = new SettingsWindowController(*state_, services_.writes, services_.window, this);
    if (services_.apps)
        state_->setAppChooser(std::make_shared<AppChooserDialog::Chooser>(services_.apps, this));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    banner_ = new QWidget;
    auto* bannerLayout = new QVBoxLayout(banner_);
    bannerLayout->setContentsMargins(16, 16, 16, 16);
    bannerLayout->setSpacing(8);
    bannerLayout->addWidget(new AttentionLabel("Settings need attention"));
    bannerText_ = Design::plainLabel();
    bannerText_->setWordWrap(true);
    bannerText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bannerLayout->addWidget(bannerText_);
    auto* openConfig = new QPushButton(L10n::text("Open config.json"));
    openConfig->setAccessibleName(openConfig->text());
    const QString configPath = state_->url();
    connect(openConfig, &QPushButton::clicked, this,
            [configPath] { ExternalOpener::open(QUrl::fromLocalFile(configPath)); });
    bannerLayout->addWidget(openConfig, 0, Qt::AlignLeft);
    banner_->hide();
    layout->addWidget(banner_);

    tabs_ = new QTabWidget;
    tabs_->setDocumentMode(true);
    AppPreferences& preferences = *services_.preferences;
    auto* callsTab = new CallsSettingsTab(*state_, preferences, services_.accessibility);
    speakerNames_ = callsTab->speakerNames();
    const auto refreshSetup = services_.window.refreshSetup;
    QWidget* loginItemRow = nullptr;
    if (services_.loginItem)
        loginItemRow = new LoginItemRow(*new LoginItemRowModel(*services_.loginItem, {}, this));
    QWidget* setupRows = nullptr;
    QWidget* summaryRows = nullptr;
    if (services_.setupRows) {
        using Selection = PrerequisiteRowsModel::Selection;
        setupRows =
            new PrerequisiteRows(*new PrerequisiteRowsModel(*services_.setupRows, Selection::all, this));
        summaryRows =
            new PrerequisiteRows(*new PrerequisiteRowsModel(*services_.setupRows, Selection::summary, this));
    }
    const std::pair<QWidget*, std::pair<const char*, const char*>> pages[] = {
        {new GeneralSettingsTab(*state_, preferences,
                                {services_.runSetupAgain, services_.allowNotifications, loginItemRow}),
         {"General", "gearshape"}},
        {callsTab, {"Calls", "waveform.badge.mic"}},
        {new TranscriptionSettingsTab(*state_, setupRows), {"Transcription", "text.bubble"}},
        {new SummarySettingsTab(
             *state_,
             [refreshSetup] {
                 if (refreshSetup)
                     refreshSetup(true);
             },
             summaryRows),
         {"Summary", "list.bullet.clipboard"}},
        {new StorageSettingsTab(*state_, services_.home), {"Storage", "internaldrive"}},
    };
    for (const auto& [page, label] : pages) {
        SettingsForm::alignLabels(page);
        const int index =
            tabs_->addTab(scrolling(page), tabIcon(label.second, palette()), L10n::text(label.first));
        tabs_->widget(index)->setAccessibleName(L10n::text(label.first));
    }
    layout->addWidget(tabs_, 1);
    fitTabTitles(tabs_->tabBar(), width());

    remembered_ = services_.tabs ? services_.tabs : new SettingsTabs(preferences, this);
    tabs_->setCurrentIndex(remembered_->current());
    connect(tabs_, &QTabWidget::currentChanged, remembered_, &SettingsTabs::select);
    connect(remembered_, &SettingsTabs::selected, tabs_, &QTabWidget::setCurrentIndex);

    connect(controller_, &SettingsWindowController::bannerChanged, this, &SettingsView::refreshBanner);
    refreshBanner();

    // The field that loses the focus is committed, never the one that gains it.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old && isAncestorOf(old))
            controller_->focusChanged(SettingsForm::draftOf(old), SettingsForm::draftOf(now));
    });
    activeWatch_ =
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            if (s != Qt::ApplicationActive || !isVisible())
                return;
            controller_->activated();
            if (speakerNames_)
                speakerNames_->refresh();
        });
}

SettingsView::~SettingsView() {
    disconnect(focusWatch_);
    disconnect(activeWatch_);
    // Closing commits every field; queued writes finish without us.
    controller_->closed();
    state_->onSaved = {};
    state_->onTranscriptionChosen = {};
    // The tabs hold the model: they go first.
    delete tabs_;
}

void SettingsView::openOnTab(int index) {
    tabs_->setCurrentIndex(std::clamp(index, 0, tabs_->count() - 1));
}

int SettingsView::currentTab() const {
    return tabs_->currentIndex();
}

QWidget* SettingsView::tab(SettingsTabs::Tab index) const {
    auto* area = qobject_cast<QScrollArea*>(tabs_->widget(index));
    return area ? area->widget() : nullptr;
}

void SettingsView::commitAll() {
    controller_->closed();
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    controller_->shown();
}

void SettingsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    controller_->closed();
}

TransitionPlan SettingsView::bannerTransition(bool appearing, QSizeF size, bool reduceMotion) {
    const MotionTransition transition{QPointF(0, 8), MotionTransition::Edge::none};
    const Motion animation = *Motion::policy(appearing ? Motion::enter : Motion::exit, reduceMotion);
    return appearing ? transition.insertion(size, animation, reduceMotion)
                     : transition.removal(size, animation, reduceMotion);
}

void SettingsView::refreshBanner() {
    const std::optional<QString> error = controller_->bannerError();
    if (error) {
        bannerText_->setText(SettingsWindowController::shownError(*error));
        bannerText_->setAccessibleName(bannerText_->text());
    }
    if (error.has_value() == bannerShown_)
        return;
    bannerShown_ = error.has_value();
    if (!isVisible()) {
        banner_->setVisible(bannerShown_);
        return;
    }
    const bool reduce = services_.motion && services_.motion->options().reducesMotion;
    if (bannerShown_) {
        banner_->show();
        layout()->activate();
        playTransition(banner_, bannerTransition(true, banner_->size(), reduce));
        return;
    }
    playTransition(banner_, bannerTransition(false, banner_->size(), reduce), [this] {
        // Unless an error came back meanwhile.
        if (!bannerShown_)
            banner_->hide();
    });
}

} // namespace corvane
