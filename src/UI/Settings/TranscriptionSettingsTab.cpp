#include "UI/Settings/TranscriptionSettingsTab.h"

#include "Support/Foundation/L10n.h"
#include "UI/Settings/SettingsForm.h"
#include "UI/ViewModels/Settings/SettingsState.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace corvane {

TranscriptionSettingsTab::TranscriptionSettingsTab(SettingsState& state, QWidget* setupRows, QWidget* parent)
    : QWidget(parent), state_(state) {
    auto* layout = new QVBoxLayout(this);
    QFormLayout* form = SettingsForm::section(layout, "Transcription");
    backend_ = SettingsForm::picker(SettingsChoices::transcriptionBackends(), [this](const QVariant& v) {
        state_.setTranscriptionBackend(v.toString());
    });
    SettingsForm::addRow(form, "Backend", backend_);

    serverURL_ = SettingsForm::draftField(state_, SettingsState::Draft::serverURL);
    serverRows_ = SettingsForm::labelledRow(
        "Server URL", serverURL_,
        SettingsForm::note(L10n::text("Audio is sent to this server for transcription.")));
    form->addRow(serverRows_);

    model_ =
        SettingsForm::picker({}, [this](const QVariant& v) { state_.setTranscriptionModel(v.toString()); });
    modelRow_ = SettingsForm::labelledRow("Model", model_);
    form->addRow(modelRow_);

    language_ = SettingsForm::picker(SettingsChoices::languages(),
                                     [this](const QVariant& v) { state_.setLanguage(v.toString()); });
    languageRow_ = SettingsForm::labelledRow("Language", language_);
    form->addRow(languageRow_);
    parakeetNote_ = SettingsForm::note(L10n::text("Parakeet detects the language on its own. It covers 25 "
                                                  "European languages, Portuguese and English among them."));
    form->addRow(parakeetNote_);
    if (setupRows)
        SettingsForm::section(layout, "Setup status")->addRow(setupRows);
    layout->addStretch();

    connect(&state_, &SettingsState::changed, this, &TranscriptionSettingsTab::refresh);
    refresh();
}

void TranscriptionSettingsTab::refresh() {
    const QString& backend = state_.transcriptionBackend();
    const bool local = backend == QLatin1String("local");
    SettingsForm::showChoices(backend_, SettingsChoices::transcriptionBackends(), backend);
    SettingsForm::setShown(serverRows_, !local);
    SettingsForm::setShown(modelRow_, local);
    QList<SettingsChoice> models;
    for (const QString& file : state_.models())
        models.append({SettingsChoices::modelDisplayName(file), file});
    SettingsForm::showChoices(model_, models, state_.transcriptionModel());
    const bool parakeet = local && state_.transcriptionModel().endsWith(QLatin1String(".gguf"));
    SettingsForm::setShown(languageRow_, !parakeet);
    SettingsForm::setShown(parakeetNote_, parakeet);
    SettingsForm::showChoices(language_, SettingsChoices::languages(), state_.language());
}

} // namespace corvane
