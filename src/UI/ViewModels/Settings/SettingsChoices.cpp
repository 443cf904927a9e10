#include "UI/ViewModels/Settings/SettingsChoices.h"

#include "Support/Foundation/Durations.h"
#include "Support/Foundation/L10n.h"

#include <cmath>

namespace corvane {

QList<SettingsChoice> SettingsChoices::shortcuts() {
    return {{L10n::text("Option-Command-A"), QStringLiteral("optionCommandA")},
            {L10n::text("Control-Option-Command-A"), QStringLiteral("controlOptionCommandA")},
            {L10n::text("Option-Command-R"), QStringLiteral("optionCommandR")},
            {L10n::text("Off"), QStringLiteral("off")}};
}

QList<SettingsChoice> SettingsChoices::noticeTimeouts() {
    return {{L10n::text("8 seconds"), 8.0},
            {L10n::text("20 seconds"), 20.0},
            {L10n::text("60 seconds"), 60.0},
            {L10n::text("Until I dismiss"), 0.0}};
}

QList<SettingsChoice> SettingsChoices::textSizes(const QLocale& locale) {
    QList<SettingsChoice> choices;
    for (const double factor : {1.0, 1.25, 1.5, 2.0}) {
        choices.append({locale.toString(std::lround(factor * 100)) + locale.percent(), factor});
    }
    return choices;
}

QList<SettingsChoice> SettingsChoices::silenceLimits() {
    return {{L10n::text("5 minutes"), 5.0},
            {L10n::text("15 minutes"), 15.0},
            {L10n::text("30 minutes"), 30.0},
            {L10n::text("Never"), 0.0}};
}

QList<SettingsChoice> SettingsChoices::promptTimeouts(const QList<double>& seconds) {
    QList<SettingsChoice> choices;
    for (const double value : seconds)
        // The number comes from config.json and may be any double: bounded before it is an integer.
        choices.append(
            {L10n::count("%lld seconds", static_cast<long long>(Durations::wholeSeconds(value))), value});
    return choices;
}

QList<SettingsChoice> SettingsChoices::transcriptionBackends() {
    return {{L10n::text("This Mac"), QStringLiteral("local")},
            {L10n::text("Server"), QStringLiteral("server")}};
}

QList<SettingsChoice> SettingsChoices::languages() {
    return {{L10n::text("Automatic"), QStringLiteral("auto")},
            {QStringLiteral("Português"), QStringLiteral("pt")},
            {QStringLiteral("English"), QStringLiteral("en")}};
}

QString SettingsChoices::modelDisplayName(const QString& file) {
    if (file == QLatin1String("ggml-large-v3-turbo-q5_0.bin"))
        return QStringLiteral("Whisper Large v3 Turbo");
    if (file == QLatin1String("parakeet-tdt-0.6b-v3.q8_0.gguf"))
        return QStringLiteral("Parakeet TDT 0.6B v3");
    return file;
}

int SettingsChoices::indexOf(const QList<SettingsChoice>& choices, const QVariant& value) {
    for (int i = 0; i < choices.size(); ++i) {
        const QVariant& stored = choices.at(i).value;
        if (stored.typeId() == QMetaType::Double
                ? value.canConvert<double>() && stored.toDouble() == value.toDouble()
                : stored == value)
            return i;
    }
    return -1;
}

} // namespace corvane
