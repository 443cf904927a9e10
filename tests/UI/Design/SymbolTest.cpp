// The icon set, symbol images, the attention mark and label.
#include "DesignTestSupport.h"
#include "TestSupport.h"

#include "Platform/Simulated/SimulatedDisplaySettings.h"
#include "Support/App/AppPreferences.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/AttentionLabel.h"
#include "UI/Design/AttentionSymbol.h"
#include "UI/Design/Contrast.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DesignFont.h"
#include "UI/Design/DisplayOptionsSource.h"
#include "UI/Design/HierarchicalStyle.h"
#include "UI/Design/Palette.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Design/SymbolNames.h"
#include "UI/Design/SymbolRenderer.h"
#include "UI/Design/TextScaleRoot.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
int opaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

// The most common fully opaque colour of an image, its background aside.
QColor dominant(const QImage& image, const QColor& background) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 255 && pixel != background.rgb())
                ++counts[pixel];
        }
    QRgb best = 0;
    int most = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > most)
            most = it.value(), best = it.key();
    return QColor::fromRgba(best);
}

bool hasColor(const QImage& image, const QColor& color) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == color.rgb())
                return true;
    return false;
}

QString appLog() {
    Log::waitUntilWritten();
    return QString::fromUtf8(test::readFile(test::home() + "/logs/app.log"));
}
} // namespace

TEST(Symbols, EveryNameTheCodeUsesHasAFileThatDrawsSomethingInItsColour) {
    for (const QString& name : Design::symbolNames()) {
        ASSERT_TRUE(Design::hasSymbol(name)) << name.toStdString();
        const QImage image = Design::renderSymbol(name, 24, 1, Qt::red);
        ASSERT_EQ(image.size(), QSize(24, 24)) << name.toStdString();
        const int drawn = opaquePixels(image);
        EXPECT_GT(drawn, 20) << name.toStdString() << " is (nearly) empty";
        EXPECT_LT(drawn, 24 * 24) << name.toStdString() << " fills its whole square";
        EXPECT_EQ(dominant(image, Qt::transparent), QColor(Qt::red)) << name.toStdString();
    }
    EXPECT_EQ(appLog().count("ERROR"), 0) << appLog().toStdString();
    // Twice the pixels at a device pixel ratio of 2, for the same square.
    EXPECT_EQ(Design::renderSymbol("mic.fill", 24, 2, Qt::red).size(), QSize(48, 48));
}

TEST(Symbols, ANameNotInTheSetLogsOnceAndDrawsNothing) {
    QImage canvas(32, 32, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        Design::paintSymbol(painter, QRectF(0, 0, 32, 32), "no.such.symbol", Qt::black);
        Design::paintSymbol(painter, QRectF(0, 0, 32, 32), "no.such.symbol", Qt::red);
    }
    EXPECT_EQ(opaquePixels(canvas), 0);
    EXPECT_EQ(appLog().count("ERROR symbol no.such.symbol is not in the icon set"), 1)
        << appLog().toStdString();
}

TEST(SymbolImage, TakesItsOwnRolesSizeOrElseItsFontAndIsHiddenFromAccessibility) {
    Design::overrideFontRatio(1.0);
    AppPreferences preferences(PreferenceStore::memory());
    preferences.setTextScale(2.0);
    QWidget top;
    textScaleRoot(&top, preferences);
    auto* stop = new SymbolImage({"stop.fill", std::nullopt, Symbol::Tone::inherited}, SymbolRole::stop,
                                 TextWeight::regular, &top);
    EXPECT_EQ(stop->side(), 26);
    EXPECT_EQ(stop->sizeHint(), QSize(26, 26));
    // The image's role decides, not the symbol's.
    auto* close = new SymbolImage({"xmark", SymbolRole::failure, Symbol::Tone::inherited}, SymbolRole::close,
                                  TextWeight::regular, &top);
    EXPECT_EQ(close->side(), 24);
    auto* title = new QLabel("Title", &top);
    Design::setTextRole(title, TextRole::panelTitle);
    auto* inTitle = new SymbolImage({"bell", std::nullopt, Symbol::Tone::inherited}, std::nullopt,
                                    TextWeight::semibold, title);
    EXPECT_NEAR(inTitle->side(), 26, 0.01);
    EXPECT_EQ(inTitle->weight(), TextWeight::semibold);

    EXPECT_TRUE(Design::isHiddenFromAccessibility(stop));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(stop);
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().invisible);
    EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty());
}

TEST(SymbolImage, TonesAreTheParentsColourTheLiveRedOrTheFillThatFollowsContrast) {
    Design::overrideFontRatio(1.0);
    SimulatedDisplaySettings desktop;
    DisplayOptionsSource source(desktop, DisplayOptions{});
    source.makeCurrent();
    QLabel redText("Recording");
    QPalette red = test::lightPalette();
    red.setColor(QPalette::WindowText, QColor(200, 0, 0));
    redText.setPalette(red);
    SymbolImage inherited({"circle.fill", std::nullopt, Symbol::Tone::inherited}, SymbolRole::bullet,
                          TextWeight::regular, &redText);
    EXPECT_EQ(inherited.toneColor(), QColor(200, 0, 0));
    SymbolImage live({"circle.fill", std::nullopt, Symbol::Tone::live}, SymbolRole::failure,
                     TextWeight::regular, &redText);
    EXPECT_EQ(live.toneColor(), Design::Palette::live(red));
    EXPECT_EQ(Design::Palette::live(test::lightPalette()), QColor(0xe0, 0x1b, 0x24));
    EXPECT_EQ(Design::Palette::live(test::darkPalette()), QColor(0xf6, 0x61, 0x51));

    SymbolImage fill({"circle.fill", std::nullopt, Symbol::Tone::fill}, SymbolRole::bullet,
                     TextWeight::regular, &redText);
    EXPECT_NEAR(fill.toneColor().alphaF(), 0.12, 0.01);
    desktop.setIncreasesContrast(true);
    EXPECT_NEAR(fill.toneColor().alphaF(), 0.3, 0.01);

    // What it paints is its tone.
    live.resize(live.sizeHint());
    EXPECT_EQ(dominant(live.grab().toImage(), red.color(QPalette::Window)), Design::Palette::live(red));
}

TEST(SymbolImage, ANoteBulletSitsHalfTheBulletedTextsXHeightAboveTheBaseline) {
    Design::overrideFontRatio(1.0);
    AppPreferences preferences(PreferenceStore::memory());
    for (const auto& [stored, bodyPixels] : {std::pair{1.0, 15.0}, std::pair{2.0, 30.0}}) {
        preferences.setTextScale(stored);
        QWidget top;
        textScaleRoot(&top, preferences);
        SymbolImage bullet({"circle.fill", std::nullopt, Symbol::Tone::inherited}, SymbolRole::noteBullet,
                           TextWeight::regular, &top);
        bullet.setBulletedText(TextRole::readingBody);
        QFont body = Design::font(bodyPixels, TextWeight::regular);
        EXPECT_NEAR(bullet.centreAboveBaseline(), 0.5 * QFontMetricsF(body).xHeight(), 1e-6) << stored;
        EXPECT_EQ(bullet.side(), 5 * stored);
        // No bulleted text, or another role, keeps the image standing on the baseline.
        bullet.setBulletedText(std::nullopt);
        EXPECT_EQ(bullet.centreAboveBaseline(), bullet.side() / 2);
        SymbolImage plain({"circle.fill", std::nullopt, Symbol::Tone::inherited}, SymbolRole::bullet,
                          TextWeight::regular, &top);
        plain.setBulletedText(TextRole::readingBody);
        EXPECT_EQ(plain.centreAboveBaseline(), plain.side() / 2);
    }
}

TEST(AttentionMark, KeepsTheOrangeTriangleWhileTheMarkFollowsThePrimaryColour) {
    for (const QPalette& palette : {test::lightPalette(), test::darkPalette()}) {
        AttentionSymbol mark(SymbolRole::failure, TextWeight::bold);
        mark.setPalette(palette);
        mark.resize(mark.sizeHint());
        const QImage image = mark.grab().toImage();
        // The orange, darkened where the window is light so the mark stands out from it at 3:1.
        const QColor triangle = AttentionSymbol::triangleColor(palette);
        EXPECT_GE(Design::contrastRatio(triangle, palette.color(QPalette::Window)), Design::edgeContrast);
        EXPECT_NEAR(triangle.hueF(), Design::Palette::attention(palette).hueF(), 0.01);
        EXPECT_EQ(dominant(image, palette.color(QPalette::Window)).rgb(), triangle.rgb());
        EXPECT_TRUE(hasColor(image, palette.color(QPalette::WindowText)));
        EXPECT_TRUE(Design::isHiddenFromAccessibility(&mark));
    }
    EXPECT_EQ(Design::Palette::attention(test::lightPalette()), QColor(0xff, 0x78, 0x00));
    EXPECT_EQ(Design::Palette::attention(test::darkPalette()), QColor(0xff, 0xa3, 0x48));
}

TEST(AttentionLabel, ShowsItsTitleFromTheStringTableAndIsReadAsTheTitleAlone) {
    L10n::setTestTransform(
        [](const QString& text) { return QStringLiteral("«") + text + QStringLiteral("»"); });
    AttentionLabel label("Settings need attention");
    L10n::setTestTransform({});
    EXPECT_EQ(label.text(), "«Settings need attention»");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&label);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), "«Settings need attention»");
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    EXPECT_EQ(accessible->childCount(), 0);
}

TEST(Symbols, GalleryOfEverySymbolAtTheFourScalesAndTheAttentionLabel) {
    Design::overrideFontRatio(std::nullopt);
    for (const auto& [paletteName, palette] :
         {std::pair{"light", test::lightPalette()}, std::pair{"dark", test::darkPalette()}}) {
        QWidget sheet;
        sheet.setPalette(palette);
        sheet.setAutoFillBackground(true);
        auto* grid = new QGridLayout(&sheet);
        const QStringList& names = Design::symbolNames();
        for (int row = 0; row < names.size(); ++row) {
            auto* name = new QLabel(names[row]);
            Design::setTextRole(name, TextRole::meta);
            grid->addWidget(name, row, 0);
            int column = 1;
            for (TextScale scale : TextScale::all) {
                auto* cell = new QWidget;
                auto* preferences = new AppPreferences(PreferenceStore::memory(), {}, cell);
                preferences->setTextScale(scale.factor());
                textScaleRoot(cell, *preferences);
                auto* layout = new QHBoxLayout(cell);
                layout->setContentsMargins(0, 0, 0, 0);
                const Symbol::Tone tone =
                    scale == TextScale::larger ? Symbol::Tone::live : Symbol::Tone::inherited;
                if (names[row] == Design::attentionSymbolName)
                    layout->addWidget(new AttentionSymbol(SymbolRole::noticeGlyph));
                else
                    layout->addWidget(
                        new SymbolImage({names[row], std::nullopt, tone}, SymbolRole::noticeGlyph));
                grid->addWidget(cell, row, column++);
            }
        }
        auto* label = new AttentionLabel("Settings need attention");
        Design::setTextRole(label, TextRole::panelTitle);
        grid->addWidget(label, names.size(), 0, 1, 5);
        sheet.adjustSize();
        // The changes posted by the preferences reach the roots before the picture.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QImage image = sheet.grab().toImage();
        EXPECT_FALSE(image.isNull());
        image.save(test::galleryPath(QStringLiteral("symbols-%1").arg(paletteName)));

        QWidget row;
        row.setPalette(palette);
        row.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&row);
        for (TextRole role : {TextRole::panelTitle, TextRole::body, TextRole::readingHeader}) {
            auto* attention =
                new AttentionLabel("Corvane needs microphone access to record your side of the call");
            Design::setTextRole(attention, role);
            layout->addWidget(attention);
        }
        // A narrow row, so that the long titles wrap.
        row.resize(260, layout->totalHeightForWidth(260));
        row.grab().save(test::galleryPath(QStringLiteral("attention-label-%1").arg(paletteName)));
    }
}
