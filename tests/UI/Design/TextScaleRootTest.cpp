// Windows under a text-scale root follow the preference at once, without reopening; a gallery of
// the text roles at the four scales, light and dark, for a person to look at.
#include "DesignTestSupport.h"
#include "TestSupport.h"

#include "Support/App/AppPreferences.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DesignFont.h"
#include "UI/Design/TextScaleRoot.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
struct Window {
    QWidget top;
    QWidget* sidebar = nullptr;
    QLabel* title = nullptr;
    QLabel* row = nullptr;
    QLabel* plain = nullptr;
    QPushButton* button = nullptr;
};

// A Calls-like window: a sidebar under its own capped root beside a detail pane.
void build(Window& window, AppPreferences& preferences) {
    textScaleRoot(&window.top, preferences);
    auto* layout = new QHBoxLayout(&window.top);
    window.sidebar = new QWidget;
    sidebarTextScaleRoot(window.sidebar, preferences);
    auto* sidebarLayout = new QVBoxLayout(window.sidebar);
    // Given its role before it sits under any root.
    window.row = new QLabel("Zoom call");
    Design::setTextRole(window.row, TextRole::body);
    sidebarLayout->addWidget(window.row);
    layout->addWidget(window.sidebar);
    auto* detail = new QWidget;
    auto* detailLayout = new QVBoxLayout(detail);
    window.title = new QLabel("Weekly planning");
    Design::setTextRole(window.title, TextRole::readingHeader);
    window.plain = new QLabel("inherits");
    window.button = new QPushButton("Copy");
    Design::scaledControls(window.button, ControlSize::regular);
    detailLayout->addWidget(window.title);
    detailLayout->addWidget(window.plain);
    detailLayout->addWidget(window.button);
    layout->addWidget(detail);
}

double px(const QWidget* widget) {
    return Design::pixelSize(widget->font());
}
} // namespace

TEST(TextScaleRoot, AnOpenWindowAndItsCappedSidebarFollowThePreferenceAtOnce) {
    Design::overrideFontRatio(1.0);
    AppPreferences preferences(PreferenceStore::memory());
    Window window;
    build(window, preferences);
    window.top.show();
    EXPECT_EQ(Design::scale(window.title), TextScale::standard);
    EXPECT_NEAR(px(window.title), 15, 0.01);
    EXPECT_NEAR(px(window.row), 13, 0.01);
    EXPECT_EQ(window.title->font().weight(), QFont::DemiBold);

    int scaled = 0;
    QObject::connect(TextScaleRoot::attachedTo(&window.top), &TextScaleRoot::scaleChanged, [&] { ++scaled; });
    preferences.setTextScale(2.0);
    ASSERT_TRUE(test::processEventsUntil([&] { return scaled == 1; }));
    EXPECT_EQ(Design::scale(window.title), TextScale::largest);
    EXPECT_EQ(Design::scale(window.row), TextScale::larger);
    EXPECT_NEAR(px(window.title), 30, 0.01);
    EXPECT_NEAR(px(window.row), 19.5, 0.01);
    EXPECT_EQ(window.title->font().weight(), QFont::DemiBold);
    EXPECT_EQ(Design::controlSize(window.button), ControlSize::extraLarge);
    EXPECT_GE(window.button->minimumHeight(), metrics(ControlSize::extraLarge).minimumHeight);
    EXPECT_NEAR(px(window.button), 26, 0.01);

    preferences.setTextScale(1.25);
    ASSERT_TRUE(test::processEventsUntil([&] { return scaled == 2; }));
    EXPECT_EQ(Design::scale(window.title), TextScale::large);
    EXPECT_EQ(Design::scale(window.row), TextScale::large);
    EXPECT_NEAR(px(window.title), 18.75, 0.01);
    EXPECT_NEAR(px(window.row), 16.25, 0.01);
    EXPECT_EQ(Design::controlSize(window.button), ControlSize::large);

    // A change that snaps to the same level changes nothing.
    preferences.setTextScale(1.3);
    // The change signal is posted: run what is queued.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(scaled, 2);
    window.top.grab().save(test::galleryPath("text-scale-root-large"));
}

TEST(TextScaleRoot, WidgetsOutsideAnyRootReadStandardAndANewRootReplacesTheOld) {
    Design::overrideFontRatio(1.0);
    AppPreferences preferences(PreferenceStore::memory());
    preferences.setTextScale(1.5);
    QWidget loose;
    EXPECT_EQ(Design::scale(&loose), TextScale::standard);
    QWidget top;
    auto* label = new QLabel("x", &top);
    Design::setTextRole(label, TextRole::footnote);
    EXPECT_NEAR(px(label), 10, 0.01);
    textScaleRoot(&top, preferences);
    EXPECT_NEAR(px(label), 15, 0.01);
    new TextScaleRoot(&top, preferences, TextScale::large);
    EXPECT_EQ(top.findChildren<TextScaleRoot*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(Design::scale(label), TextScale::large);
    EXPECT_NEAR(px(label), 12.5, 0.01);
}

TEST(TextScaleRoot, GalleryOfEveryTextRoleAtTheFourScales) {
    Design::overrideFontRatio(std::nullopt);
    for (const auto& [paletteName, palette] :
         {std::pair{"light", test::lightPalette()}, std::pair{"dark", test::darkPalette()}}) {
        for (TextScale scale : TextScale::all) {
            AppPreferences preferences(PreferenceStore::memory());
            preferences.setTextScale(scale.factor());
            QWidget sheet;
            sheet.setPalette(palette);
            sheet.setAutoFillBackground(true);
            textScaleRoot(&sheet, preferences);
            auto* layout = new QVBoxLayout(&sheet);
            for (TextRole role : TextRole::all) {
                auto* label = new QLabel(role.name() + QStringLiteral(" — The quick brown fox, 12:34"));
                Design::setTextRole(label, role);
                layout->addWidget(label);
            }
            sheet.adjustSize();
            const QImage image = sheet.grab().toImage();
            EXPECT_FALSE(image.isNull());
            image.save(test::galleryPath(QStringLiteral("text-roles-%1-%2").arg(scale.name(), paletteName)));
        }
    }
}
