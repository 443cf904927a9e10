#include "tools/DevCommands.h"

#include "Support/App/AppPreferences.h"
#include "Support/Foundation/Log.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/Panels/FloatingPanel.h"
#include "UI/Panels/PanelStandIns.h"
#include "UI/ViewModels/Panels/FloatingPanels.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

namespace corvane::devtool {

namespace {
void say(const QString& line) {
    QTextStream out(stdout);
    out << line << "\n";
    out.flush();
}

struct Shown {
    QString name;
    std::unique_ptr<FloatingPanel> panel;
    int completions = 0;
};

// The content in its text scale root, as every owner hands it over.
QWidget* rooted(QWidget* content, const AppPreferences& preferences) {
    textScaleRoot(content, preferences);
    return content;
}

struct Placing {
    std::optional<FloatingPanels::Occupant> records;
    bool lifted = false;
    std::optional<FloatingPanels::Occupant> ignoring;
};

// At the default origin; a lifted panel goes above the occupants (gap 8) and stays on screen (16).
void place(FloatingPanel& panel, const QString& name, Placing placing) {
    auto& registry = FloatingPanels::shared();
    QRectF frame = panel.contentFrame();
    if (placing.lifted) {
        frame = registry.placedAboveOccupants(frame, placing.ignoring, 8);
        frame = FloatingPanels::keptOnScreen(frame, 16);
        panel.move(frame.topLeft(), false);
        frame = panel.contentFrame();
    }
    if (placing.records)
        registry.occupantFrames[*placing.records] = frame;
    say(FloatingPanels::logPresentation(frame, name).message);
}

Registration panelsCommand(
    "panels",
    "[--seconds S] [--kind notice|compact-notice|pill|preview]  floating panels on the current display",
    [](const QStringList& args) {
        double seconds = 10;
        QStringList kinds{"pill", "compact-notice", "notice"};
        for (int i = 0; i < args.size(); i += 2) {
            if (i + 1 >= args.size())
                return usageError("panels [--seconds S] [--kind notice|compact-notice|pill|preview]");
            if (args[i] == "--seconds") {
                const auto number = showingSeconds(args[i + 1]);
                if (!number)
                    return usageError("panels [--seconds S] [--kind notice|compact-notice|pill|preview]");
                seconds = *number;
            } else if (args[i] == "--kind") {
                if (!QStringList{"notice", "compact-notice", "pill", "preview"}.contains(args[i + 1]))
                    return usageError("panels [--seconds S] [--kind notice|compact-notice|pill|preview]");
                kinds = {args[i + 1]};
            } else {
                return usageError("panels [--seconds S] [--kind notice|compact-notice|pill|preview]");
            }
        }
        AppPreferences preferences(PreferenceStore::memory());
        std::vector<std::unique_ptr<Shown>> shown;
        const auto clicked = [](const QString& name) { return [name] { say("clicked " + name); }; };
        for (const QString& kind : kinds) {
            auto entry = std::make_unique<Shown>();
            if (kind == "pill") {
                entry->name = "recording pill";
                entry->panel = std::make_unique<FloatingPanel>(
                    rooted(standInPill("Recording 00:42", clicked(entry->name)), preferences), false, true);
                place(*entry->panel, entry->name, {FloatingPanels::Occupant::pill, false, std::nullopt});
                FloatingPanel* panel = entry->panel.get();
                QObject::connect(panel, &FloatingPanel::frameChanged, panel, [panel] {
                    if (panel->isVisible())
                        FloatingPanels::shared().occupantFrames[FloatingPanels::Occupant::pill] =
                            panel->contentFrame();
                });
            } else if (kind == "compact-notice") {
                entry->name = "compact notice";
                entry->panel = std::make_unique<FloatingPanel>(
                    rooted(standInCard("Call in Zoom", "Record", clicked(entry->name)), preferences), true,
                    false);
                place(
                    *entry->panel, entry->name,
                    {FloatingPanels::Occupant::compactNotice, true, FloatingPanels::Occupant::compactNotice});
            } else if (kind == "notice") {
                entry->name = "notice";
                entry->panel = std::make_unique<FloatingPanel>(
                    rooted(standInCard("Transcript ready", "Open", clicked(entry->name)), preferences), true,
                    false);
                place(*entry->panel, entry->name, {std::nullopt, true, std::nullopt});
            } else {
                entry->name = "menu bar panel preview";
                entry->panel = std::make_unique<FloatingPanel>(
                    rooted(standInCard("Corvane", "Open Calls", clicked(entry->name)), preferences), false,
                    false);
                place(*entry->panel, entry->name, {});
            }
            entry->panel->present();
            shown.push_back(std::move(entry));
        }

        int status = 1;
        QTimer::singleShot(int(seconds * 1000), qApp, [&shown, &status] {
            for (auto& entry : shown) {
                Shown* raw = entry.get();
                entry->panel->dismiss([raw, &shown, &status] {
                    ++raw->completions;
                    for (const auto& each : shown)
                        if (each->completions == 0)
                            return;
                    status = 0;
                    for (const auto& each : shown)
                        if (each->completions != 1)
                            status = 1;
                    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
                });
            }
        });
        QApplication::exec();
        Log::waitUntilWritten();
        return status;
    },
    Registration::Kind::draws);
} // namespace

} // namespace corvane::devtool
