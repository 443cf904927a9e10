#include "tools/DevCommands.h"

#include "UI/MenuBar/MenuBarGlyphs.h"

#include <QApplication>
#include <QPalette>
#include <QTextStream>

namespace corvane::devtool {

namespace {

int glyphUsage() {
    QTextStream(stderr) << "usage: corvane-devtool glyph listening|callInProgress|starting|recording|"
                           "recordingWithFault|attention [--size N] -o out.png\n";
    return 64;
}

Registration glyphCommand(
    "glyph",
    "GLYPH [--size N] -o out.png  the tray item's glyph at N px (22) and 2×, in the palette's text colour",
    [](const QStringList& args) {
        if (args.isEmpty())
            return glyphUsage();
        std::optional<MenuBarGlyph> glyph;
        for (const MenuBarGlyph candidate :
             {MenuBarGlyph::listening, MenuBarGlyph::callInProgress, MenuBarGlyph::starting,
              MenuBarGlyph::recording, MenuBarGlyph::recordingWithFault, MenuBarGlyph::attention})
            if (rawValue(candidate) == args[0])
                glyph = candidate;
        int side = 22;
        QString output;
        for (int i = 1; i < args.size(); i += 2) {
            if (i + 1 >= args.size())
                return glyphUsage();
            bool ok = true;
            if (args[i] == QLatin1String("--size"))
                side = args[i + 1].toInt(&ok);
            else if (args[i] == QLatin1String("-o"))
                output = args[i + 1];
            else
                ok = false;
            if (!ok)
                return glyphUsage();
        }
        if (!glyph || output.isEmpty() || side < 1 || side > 1024)
            return glyphUsage();
        const QColor ink = QApplication::palette().color(QPalette::WindowText);
        if (!MenuBarGlyphs::trayImage(*glyph, side, 2.0, ink).save(output)) {
            QTextStream(stderr) << output << ": cannot be written\n";
            return 73;
        }
        QTextStream(stdout) << output << "\n";
        return 0;
    },
    Registration::Kind::draws);

} // namespace

} // namespace corvane::devtool
