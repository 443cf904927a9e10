#include "Platform/Linux/PortalDisplaySettings.h"

namespace corvane {

namespace {
// The keys, in the order values() reads them.
enum Key { animations, animationFactor, highContrast, contrast };
const QList<PortalSettingsReader::Key> keys{
    {QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")},
    {QStringLiteral("org.kde.kdeglobals.KDE"), QStringLiteral("AnimationDurationFactor")},
    {QStringLiteral("org.gnome.desktop.a11y.interface"), QStringLiteral("high-contrast")},
    {QStringLiteral("org.freedesktop.appearance"), QStringLiteral("contrast")},
};

// A value not of the key's kind reads as absent.
std::optional<bool> boolean(const std::optional<QVariant>& value) {
    if (value && value->metaType() == QMetaType::fromType<bool>())
        return value->toBool();
    return std::nullopt;
}

std::optional<double> number(const std::optional<QVariant>& value) {
    if (!value || value->metaType() == QMetaType::fromType<bool>())
        return std::nullopt;
    bool ok = false;
    const double result = value->toDouble(&ok);
    return ok ? std::optional(result) : std::nullopt;
}
} // namespace

std::unique_ptr<DisplaySettings> DisplaySettings::system() {
    return std::make_unique<PortalDisplaySettings>();
}

PortalDisplaySettings::PortalDisplaySettings(QDBusConnection bus, QObject* parent)
    : DisplaySettings(parent), reader_(std::move(bus), keys) {
    connect(&reader_, &PortalSettingsReader::changed, this, &DisplaySettings::changed);
}

DisplaySettings::Values PortalDisplaySettings::values() const {
    Values values;
    const auto contrastValue = number(reader_.value(contrast));
    values.reducesMotion =
        boolean(reader_.value(animations)) == false || number(reader_.value(animationFactor)) == 0.0;
    values.increasesContrast =
        boolean(reader_.value(highContrast)) == true ||
        (contrastValue && *contrastValue >= 0 && *contrastValue <= 2 && unsigned(*contrastValue) == 1u);
    return values;
}

} // namespace corvane
