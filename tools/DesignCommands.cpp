#include "tools/DevCommands.h"

#include "Platform/DisplaySettings.h"
#include "Support/App/AppPreferences.h"
#include "Support/QA/QAHooks.h"
#include "UI/Design/AttentionSymbol.h"
#include "UI/Design/ControlSize.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DesignFont.h"
#include "UI/Design/DisplayOptionsSource.h"
#include "UI/Design/HierarchicalStyle.h"
#include "UI/Design/MotionPolicy.h"
#include "UI/Design/SymbolNames.h"
#include "UI/Design/SymbolRenderer.h"
#include "UI/Design/SymbolRole.h"
#include "UI/Design/TextScaleRoot.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTextStream>
#include <QWidget>

namespace corvane::devtool {

namespace {
QString flag(bool on) {
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

QString options(const DisplayOptions& options) {
    return QStringLiteral("reducesMotion=%1 increasesContrast=%2 reducesTransparency=%3 showsButtonShapes=%4")
        .arg(flag(options.reducesMotion), flag(options.increasesContrast), flag(options.reducesTransparency),
             flag(options.showsButtonShapes));
}

// The desktop's first answer, or what there is after a moment without a portal's answer.
void awaitFirstReading(const DisplaySettings& desktop) {
    QDeadlineTimer limit(3000);
    while (!desktop.isSettled() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

Registration designCommand(
    "design",
    "[--text-scale X]  the design system's sizes at a text-scale preference, and the display options",
    [](const QStringList& args) {
        double stored = 1.0;
        if (!args.isEmpty()) {
            const auto number =
                args.size() == 2 && args[0] == "--text-scale" ? QAHooks::number(args[1]) : std::nullopt;
            if (!number)
                return usageError("design [--text-scale X]");
            stored = *number;
        }
        Design::overrideFontRatio(1.0);
        AppPreferences preferences(PreferenceStore::memory());
        preferences.setTextScale(stored);
        QWidget window;
        textScaleRoot(&window, preferences);
        auto* sidebar = new QWidget(&window);
        sidebarTextScaleRoot(sidebar, preferences);
        const TextScale scale = Design::scale(&window);

        QTextStream out(stdout);
        out << "textScale=" << scale.name() << " sidebar=" << Design::scale(sidebar).name() << "\n";
        for (TextRole role : TextRole::all)
            out << "text " << role.name() << " size=" << QString::number(role.pointSize(scale))
                << " weight=" << rawValue(role.defaultWeight())
                << " lineSpacing=" << QString::number(role.lineSpacing(scale)) << "\n";
        for (SymbolRole role : SymbolRole::all)
            out << "symbol " << role.name() << " size=" << QString::number(role.pointSize(scale)) << "\n";
        for (ControlSize base : allControlSizes)
            out << "controlSize " << rawValue(base) << "=" << rawValue(scale.controlSize(base)) << "\n";

        const auto desktop = DisplaySettings::system();
        awaitFirstReading(*desktop);
        DisplayOptionsSource source(*desktop);
        source.makeCurrent();
        MotionPolicy policy(*desktop);
        policy.makeShared();
        out << "displayOptions " << options(DisplayOptions::current()) << "\n";
        out << "motionPolicy " << options(MotionPolicy::shared().options()) << "\n";
        return 0;
    },
    Registration::Kind::draws);

bool isBlank(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
        }
    }
    return true;
}

Registration symbolsCommand(
    "symbols", "[--render DIR]  the icon set's names and files; with --render, a 32-px PNG of each",
    [](const QStringList& args) {
        if (!args.isEmpty() && (args.size() != 2 || args[0] != "--render"))
            return usageError("symbols [--render DIR]");
        const QString directory = args.value(1);
        if (!directory.isEmpty() && !QDir().mkpath(directory)) {
            QTextStream(stderr) << directory << ": cannot be created\n";
            return 73;
        }
        const QPalette palette = QApplication::palette();
        QTextStream out(stdout);
        QStringList culprits;
        for (const QString& name : Design::symbolNames()) {
            const bool present = Design::hasSymbol(name);
            out << name << " " << (present ? Design::symbolFile(name) : QStringLiteral("missing")) << "\n";
            if (!present) {
                culprits << name + QStringLiteral(" (no file)");
                continue;
            }
            if (directory.isEmpty())
                continue;
            const QImage image =
                name == Design::attentionSymbolName
                    ? Design::renderAttentionMark(32, 1, AttentionSymbol::markColor(palette),
                                                  AttentionSymbol::triangleColor(palette))
                    : Design::renderSymbol(name, 32, 1, color(palette, HierarchicalStyle::primary));
            if (image.isNull() || isBlank(image)) {
                culprits << name + QStringLiteral(" (renders as nothing)");
                continue;
            }
            const QString path = QDir(directory).filePath(name + QStringLiteral(".png"));
            if (!image.save(path))
                culprits << name + QStringLiteral(" (cannot write ") + path + QStringLiteral(")");
        }
        out.flush();
        if (culprits.isEmpty())
            return 0;
        QTextStream(stderr) << "symbols that fail: " << culprits.join(QStringLiteral(", ")) << "\n";
        return 1;
    },
    Registration::Kind::draws);
} // namespace

} // namespace corvane::devtool
