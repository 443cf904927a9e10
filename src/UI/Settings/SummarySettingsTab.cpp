#include "UI/Settings/SummarySettingsTab.h"

#include "Support/Config/SummaryServices.h"
#include "Support/Foundation/L10n.h"
#include "UI/Settings/ModelSearchField.h"
#include "UI/Settings/SettingsForm.h"
#include "UI/Settings/SummaryKeyRow.h"
#include "UI/ViewModels/Settings/SettingsState.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {
bool isServerBackend(SummaryService service) {
    return SummaryServices::backend(service) == QLatin1String("openai-compatible");
}

QList<SettingsChoice> serviceChoices() {
    QList<SettingsChoice> choices;
    for (const SummaryService service : SummaryServices::allCases())
        choices.append({L10n::text(SummaryServices::title(service)), rawValue(service)});
    return choices;
}

} // namespace

SummarySettingsTab::SummarySettingsTab(SettingsState& state, std::function<void()> checkSetup,
                                       QWidget* summaryRows, QWidget* parent)
    : QWidget(parent), state_(state), summaryRows_(summaryRows) {
    using Draft = SettingsState::Draft;
    auto* layout = new QVBoxLayout(this);
    QFormLayout* form = SettingsForm::section(layout, "Summary");
    service_ = SettingsForm::picker(serviceChoices(), [this](const QVariant& v) {
        if (const auto service = fromRaw<SummaryService>(v.toString()))
            state_.setSummaryService(*service);
    });
    SettingsForm::addRow(form, "Written by", service_);
    explanation_ = SettingsForm::note({});
    form->addRow(explanation_);

    serverURL_ = SettingsForm::draftField(state_, Draft::summaryServerURL);
    serverURL_->setPlaceholderText(QStringLiteral("http://localhost:8080/v1"));
    serverRow_ = SettingsForm::labelledRow("Server address", serverURL_);
    form->addRow(serverRow_);

    keyRow_ = new SummaryKeyRow(state_);
    auto* keyBox = SettingsForm::labelledRow("API key", keyRow_);
    keyRow_->setAccessibleName({});
    form->addRow(keyBox);

    modelRow_ = new QWidget;
    auto* modelLayout = new QVBoxLayout(modelRow_);
    modelLayout->setContentsMargins(0, 0, 0, 0);
    modelSearch_ = new ModelSearchField;
    modelSearch_->choose = [this](const QString& identifier) {
        state_.setDraft(Draft::summaryModel, identifier);
        state_.commit(Draft::summaryModel);
    };
    modelLayout->addWidget(SettingsForm::labelledRow("Model", modelSearch_));
    modelField_ = SettingsForm::draftField(state_, Draft::summaryModel);
    modelFieldRow_ = SettingsForm::labelledRow("Model", modelField_);
    modelLayout->addWidget(modelFieldRow_);
    loadLine_ = new QWidget;
    auto* load = new QHBoxLayout(loadLine_);
    load->setContentsMargins(0, 0, 0, 0);
    problem_ = SettingsForm::note({});
    spinner_ = new QProgressBar;
    spinner_->setRange(0, 0);
    spinner_->setMaximumWidth(60);
    spinner_->setTextVisible(false);
    spinner_->setAccessibleName(L10n::text("Loading models"));
    loadModels_ = new QPushButton(L10n::text("Load Models"));
    loadModels_->setAccessibleName(loadModels_->text());
    load->addWidget(problem_, 1);
    load->addWidget(spinner_);
    load->addWidget(loadModels_);
    modelLayout->addWidget(loadLine_);
    form->addRow(modelRow_);
    connect(loadModels_, &QPushButton::clicked, this, [this] { state_.loadSummaryModels(); });

    if (summaryRows_)
        form->addRow(summaryRows_);
    checkSetup_ = new QPushButton(L10n::text("Check Setup"));
    checkSetup_->setAccessibleName(checkSetup_->text());
    connect(checkSetup_, &QPushButton::clicked, this, [checkSetup = std::move(checkSetup)] {
        if (checkSetup)
            checkSetup();
    });
    form->addRow(checkSetup_);

    auto* vocabulary = SettingsForm::draftTextArea(state_, Draft::vocabulary);
    SettingsForm::addRow(form, "Vocabulary", vocabulary);
    form->addRow(
        SettingsForm::note(L10n::text("Separate names and terms with commas. They go to the summary service "
                                      "and are never sent to the transcription model.")));
    layout->addStretch();

    connect(&state_, &SettingsState::changed, this, &SummarySettingsTab::refresh);
    refresh();
}

void SummarySettingsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (isServerBackend(state_.currentSummaryService()) && state_.summaryModels().isEmpty() &&
        !state_.loadingSummaryModels())
        state_.loadSummaryModels();
}

void SummarySettingsTab::refresh() {
    const SummaryService service = state_.currentSummaryService();
    const bool off = service == SummaryService::off;
    const bool server = isServerBackend(service);
    SettingsForm::showChoices(service_, serviceChoices(), rawValue(service));
    const char* explanation = off ? "Corvane writes the transcript only."
                              : (service == SummaryService::ollama || service == SummaryService::lmStudio)
                                  ? "The transcript stays on this Mac. The model runs in the app you chose."
                                  : "The transcript text is sent to this service to write the summary. Audio "
                                    "never leaves this Mac.";
    explanation_->setText(L10n::text(explanation));
    explanation_->setAccessibleName(explanation_->text());
    SettingsForm::setShown(serverRow_, service == SummaryService::otherServer);
    SettingsForm::setShown(keyRow_->parentWidget(), state_.summaryKeyVariable().has_value() &&
                                                        !SummaryServices::runsOnThisMac(service));
    SettingsForm::setShown(modelRow_, !off);
    const bool searching = server && !state_.summaryModels().isEmpty();
    SettingsForm::setShown(modelSearch_->parentWidget(), searching);
    modelSearch_->setModels(state_.summaryModels(), state_.summaryModel());
    SettingsForm::setShown(modelFieldRow_, !searching);
    modelField_->setPlaceholderText(SummaryServices::modelPlaceholder(service));
    SettingsForm::setShown(loadLine_, server);
    // The service's or the tool's text, shown as it stands.
    problem_->setText(state_.summaryModelsProblem().value_or(QString()));
    problem_->setAccessibleName(problem_->text());
    spinner_->setVisible(state_.loadingSummaryModels());
    loadModels_->setEnabled(!state_.loadingSummaryModels());
    if (summaryRows_)
        SettingsForm::setShown(summaryRows_, !off);
    SettingsForm::setShown(checkSetup_, !off);
}

} // namespace corvane
