// The tray's head glyphs probed pixel by pixel on a 2× render, and the images the tray shows.
#include "TestSupport.h"

#include "UI/MenuBar/MenuBarGlyphs.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
// The glyph unit (x, y) of a 20 px square at 2×: the 16 units high drawing sits 2 px down.
int alphaAt(const QImage& image, double x, double y) {
    return image.pixelColor(int(2 * x), int(2 * (y + 2))).alpha();
}
} // namespace

TEST(MenuBarGlyphs, TheFilledHeadHasEyeHolesAndTheOutlineAnEmptyInterior) {
    const QImage filled = MenuBarGlyphs::head(true, 20, 2.0, Qt::black);
    const QImage outline = MenuBarGlyphs::head(false, 20, 2.0, Qt::black);
    ASSERT_EQ(filled.size(), QSize(40, 40));
    struct Probe {
        const char* what;
        double x, y;
        bool filledOpaque, outlineOpaque;
    };
    const Probe probes[] = {
        {"left eye centre", 8.0, 8.0, false, true},
        {"right eye centre", 12.0, 8.0, false, true},
        {"head between the eyes, below them", 10.0, 10.2, true, false},
        {"inside the head's left side", 5.75, 8.0, true, false},
        {"the head's lower edge", 10.0, 11.0, true, true},
        {"base", 10.0, 14.0, true, true},
        {"left horn", 5.2, 3.2, true, true},
        {"right horn", 14.8, 3.2, true, true},
        {"above the head between the horns", 10.0, 2.0, false, false},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(alphaAt(filled, p.x, p.y) == 255, p.filledOpaque) << "filled: " << p.what;
        EXPECT_EQ(alphaAt(filled, p.x, p.y) == 0, !p.filledOpaque) << "filled: " << p.what;
        EXPECT_EQ(alphaAt(outline, p.x, p.y) == 255, p.outlineOpaque) << "outline: " << p.what;
        EXPECT_EQ(alphaAt(outline, p.x, p.y) == 0, !p.outlineOpaque) << "outline: " << p.what;
    }
}

TEST(MenuBarGlyphs, EveryGlyphDrawsInTheGivenColourAtTheTraySizes) {
    const QString out = QStringLiteral(CORVANE_BUILD_DIR "/snapshots/menubar");
    QDir().mkpath(out);
    for (const MenuBarGlyph glyph :
         {MenuBarGlyph::listening, MenuBarGlyph::callInProgress, MenuBarGlyph::starting,
          MenuBarGlyph::recording, MenuBarGlyph::recordingWithFault, MenuBarGlyph::attention}) {
        for (const QColor& color : {QColor(Qt::black), QColor(Qt::white)}) {
            const QImage image = MenuBarGlyphs::trayImage(glyph, 22, 2.0, color);
            int opaque = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (pixel.alpha() == 255) {
                        ++opaque;
                        EXPECT_EQ(pixel.rgb(), color.rgb()) << rawValue(glyph).toStdString();
                    }
                }
            EXPECT_GT(opaque, 40) << rawValue(glyph).toStdString() << " draws something";
            image.save(out + "/" + rawValue(glyph) + (color == Qt::black ? "-light" : "-dark") + ".png");
        }
        const QIcon icon = MenuBarGlyphs::trayIcon(glyph, Qt::black);
        EXPECT_FALSE(icon.isNull());
    }
}
