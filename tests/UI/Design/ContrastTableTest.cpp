// The contrast of every pair of colours the views paint text, edges and marks in, read through
// the functions the painters themselves call, in light and dark, with and without increased
// contrast: text at 4.5:1 at least, edges and marks at 3:1 (WCAG 2.1 AA). The table is printed.
#include "ViewTestSupport.h"

#include "Platform/Simulated/SimulatedDisplaySettings.h"
#include "UI/Calls/CallRowDelegate.h"
#include "UI/Design/AppStyle.h"
#include "UI/Design/AttentionSymbol.h"
#include "UI/Design/Contrast.h"
#include "UI/Design/DisplayOptionsSource.h"
#include "UI/Design/Palette.h"
#include "UI/Design/SegmentButton.h"
#include "UI/Design/TransientNotice.h"
#include "UI/MenuBar/MenuBarGlyphs.h"
#include "UI/MenuBar/TrayIcon.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

using namespace corvane;
using namespace corvane::test;

namespace {

struct Pair {
    const char* what;
    QColor foreground;
    QColor background;
    double least;
};

// A tray glyph reads on a panel when its colour or its halo does.
QColor seenOn(const QColor& panel, const QColor& ink) {
    const QColor halo = MenuBarGlyphs::halo(ink);
    return Design::contrastRatio(ink, panel) >= Design::contrastRatio(halo, panel) ? ink : halo;
}

std::vector<Pair> pairs(const QPalette& p, const DisplayOptions& options) {
    using Design::edgeContrast;
    using Design::textContrast;
    const QColor window = p.color(QPalette::Window);
    const QColor base = p.color(QPalette::Base);
    const QColor highlight = p.color(QPalette::Highlight);
    const QColor lightPanel(0xf6, 0xf5, 0xf4);
    const QColor darkPanel(0x1d, 0x1d, 0x1d);
    const QColor ink = TrayIcon::ink(p);
    return {
        {"day header on the list", CallRowDelegate::headerColor(p), base, textContrast},
        {"row's second line on the list", CallRowDelegate::secondaryColor(p, false), base, textContrast},
        {"row's second line on the selection", CallRowDelegate::secondaryColor(p, true), highlight,
         textContrast},
        {"row's title on the selection", p.color(QPalette::HighlightedText), highlight, textContrast},
        {"prominent button's label on its tint", p.color(QPalette::HighlightedText),
         Design::AppStyle::tintedButtonFill(p, false), textContrast},
        {"prominent button's label while pressed", p.color(QPalette::HighlightedText),
         Design::AppStyle::tintedButtonFill(p, true), textContrast},
        {"unticked check box's edge on the window", Design::Palette::controlEdge(p, options), window,
         edgeContrast},
        {"unticked check box's edge on its fill", Design::Palette::controlEdge(p, options), base,
         edgeContrast},
        {"selected segment on the window", SegmentButton::fill(p, true), window, edgeContrast},
        {"selected segment beside an unselected one", SegmentButton::fill(p, true),
         SegmentButton::fill(p, false), edgeContrast},
        {"selected segment's label", SegmentButton::label(p, true), SegmentButton::fill(p, true),
         textContrast},
        {"unselected segment's label", SegmentButton::label(p, false), SegmentButton::fill(p, false),
         textContrast},
        {"unselected segment's edge", SegmentButton::edge(p), window, edgeContrast},
        {"transient notice's text on its material", p.color(QPalette::WindowText),
         TransientNotice::material(p), textContrast},
        {"transient notice's action on its material", p.color(QPalette::Link), TransientNotice::material(p),
         textContrast},
        {"secondary text on the window", Design::Palette::text(p, HierarchicalStyle::secondary), window,
         textContrast},
        {"placeholder and note text on the window", p.color(QPalette::PlaceholderText), window, textContrast},
        {"placeholder text in a field", p.color(QPalette::PlaceholderText), base, textContrast},
        {"link on the window", p.color(QPalette::Link), window, textContrast},
        {"focus ring on the window", Design::Palette::focusRing(p), window, edgeContrast},
        {"attention mark on the window", AttentionSymbol::triangleColor(p), window, edgeContrast},
        {"tray glyph on a light panel", seenOn(lightPanel, ink), lightPanel, edgeContrast},
        {"tray glyph on a dark panel", seenOn(darkPanel, ink), darkPanel, edgeContrast},
    };
}

} // namespace

TEST(ContrastTable, EveryPairReadsInLightDarkAndIncreasedContrast) {
    const QPalette before = QApplication::palette();
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        for (const bool increased : {false, true}) {
            setAppearance(appearance);
            SimulatedDisplaySettings desktop;
            DisplayOptionsSource source(desktop, DisplayOptions{.increasesContrast = increased});
            source.makeCurrent();
            // The palette the views paint with: the application keeps it readable.
            const QPalette palette = QApplication::palette();
            std::printf("%s%s\n", appearance == Appearance::dark ? "dark" : "light",
                        increased ? ", increased contrast" : "");
            for (const Pair& pair : pairs(palette, DisplayOptions::current())) {
                const double ratio = Design::contrastRatio(pair.foreground, pair.background);
                std::printf("  %-46s %s on %s  %5.2f:1 (at least %.1f)\n", pair.what,
                            qPrintable(pair.foreground.name(QColor::HexArgb)),
                            qPrintable(pair.background.name()), ratio, pair.least);
                EXPECT_GE(ratio, pair.least)
                    << pair.what << (appearance == Appearance::dark ? ", dark" : ", light")
                    << (increased ? ", increased contrast" : "");
            }
            EXPECT_EQ(TransientNotice::material(palette).alpha(), 255) << "opaque over any text";
        }
    }
    QApplication::setPalette(before);
}

TEST(Contrast, RatiosAndTheNearestReadableColour) {
    EXPECT_NEAR(Design::contrastRatio(Qt::black, Qt::white), 21, 1e-9);
    EXPECT_NEAR(Design::contrastRatio(Qt::white, Qt::white), 1, 1e-9);
    EXPECT_NEAR(Design::contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
    // Half-transparent black over white is the grey the eye sees.
    EXPECT_NEAR(Design::contrastRatio(QColor(0, 0, 0, 128), Qt::white),
                Design::contrastRatio(QColor(0x7f, 0x7f, 0x7f), Qt::white), 0.05);
    struct Case {
        QColor color, background;
        double ratio;
    };
    for (const Case c :
         {Case{QColor(0xbe, 0xbe, 0xbe), Qt::white, 4.5}, Case{QColor(0x40, 0x40, 0x40), Qt::black, 4.5},
          Case{QColor(0x30, 0x8c, 0xc6), Qt::white, 4.5},
          Case{QColor(0xff, 0x78, 0x00), QColor(0xef, 0xef, 0xef), 3},
          // White text on a mid blue: whiter cannot do it, so the darkest side does.
          Case{Qt::white, QColor(0x40, 0x90, 0xd0), 4.5}}) {
        const QColor made = Design::readable(c.color, c.background, c.ratio);
        EXPECT_GE(Design::contrastRatio(made, c.background), c.ratio) << c.color.name().toStdString();
        EXPECT_LT(Design::contrastRatio(made, c.background), c.ratio + 0.3)
            << c.color.name().toStdString() << ": no further than it must";
    }
    // A colour that already reads is left as it is.
    EXPECT_EQ(Design::readable(Qt::black, Qt::white), QColor(Qt::black));
}
