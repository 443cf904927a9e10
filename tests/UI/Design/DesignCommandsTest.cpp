// The developer tool's design and symbols commands, run as a person would.
#include "TestSupport.h"

#include "UI/Design/SymbolNames.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
struct ToolRun {
    int status = -1;
    QStringList lines;
    QString errors;
};

ToolRun devtool(const QStringList& args,
                std::initializer_list<std::pair<const char*, const char*>> variables = {}) {
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"CORVANE_TEST_REDUCE_MOTION", "CORVANE_TEST_INCREASE_CONTRAST", "CORVANE_TEST_REDUCE_TRANSPARENCY",
          "CORVANE_TEST_BUTTON_SHAPES", "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(name);
    // No desktop portal: the desktop's settings are all off.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    for (const auto& [name, value] : variables)
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CORVANE_TOOLS_DIR "/corvane-devtool"), args);
    EXPECT_TRUE(process.waitForFinished(30'000));
    return {process.exitCode(),
            QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
            QString::fromUtf8(process.readAllStandardError())};
}

QString line(const ToolRun& run, const QString& start) {
    for (const QString& text : run.lines)
        if (text.startsWith(start))
            return text;
    return {};
}
} // namespace

TEST(DesignCommands, DesignPrintsTheSizesAtTheSnappedScale) {
    const ToolRun largest = devtool({"design", "--text-scale", "2"});
    ASSERT_EQ(largest.status, 0) << largest.errors.toStdString();
    EXPECT_EQ(largest.lines.value(0), "textScale=largest sidebar=larger");
    EXPECT_EQ(line(largest, "text readingLede "), "text readingLede size=34 weight=regular lineSpacing=4");
    EXPECT_EQ(line(largest, "symbol failure "), "symbol failure size=56");
    EXPECT_EQ(line(largest, "controlSize regular="), "controlSize regular=extraLarge");
    EXPECT_EQ(largest.lines.size(), 1 + 11 + 10 + 5 + 2);

    const ToolRun larger = devtool({"design", "--text-scale", "1.5"});
    EXPECT_EQ(line(larger, "text readingBody "), "text readingBody size=22.5 weight=regular lineSpacing=4.5");
    EXPECT_EQ(devtool({"design", "--text-scale", "nan"}).lines.value(0),
              "textScale=standard sidebar=standard");
    EXPECT_EQ(devtool({"design", "--text-scale", "inf"}).lines.value(0),
              "textScale=standard sidebar=standard");
    EXPECT_EQ(devtool({"design"}).lines.value(0), "textScale=standard sidebar=standard");
    EXPECT_EQ(devtool({"design", "--text-scale", "big"}).status, 64);
}

TEST(DesignCommands, OnlyTheValueOneOfATestVariableForcesAnOption) {
    const QString off = "reducesMotion=false increasesContrast=false reducesTransparency=false "
                        "showsButtonShapes=false";
    const ToolRun plain = devtool({"design"});
    EXPECT_EQ(line(plain, "displayOptions "), "displayOptions " + off);
    EXPECT_EQ(line(plain, "motionPolicy "), "motionPolicy " + off);

    const ToolRun reduced = devtool({"design"}, {{"CORVANE_TEST_REDUCE_MOTION", "1"}});
    const QString on = "reducesMotion=true increasesContrast=false reducesTransparency=false "
                       "showsButtonShapes=false";
    EXPECT_EQ(line(reduced, "displayOptions "), "displayOptions " + on);
    EXPECT_EQ(line(reduced, "motionPolicy "), "motionPolicy " + on);

    const ToolRun notOne = devtool({"design"}, {{"CORVANE_TEST_REDUCE_MOTION", "true"}});
    EXPECT_EQ(line(notOne, "displayOptions "), "displayOptions " + off);
    EXPECT_EQ(line(notOne, "motionPolicy "), "motionPolicy " + off);

    const ToolRun shapes = devtool({"design"}, {{"CORVANE_TEST_BUTTON_SHAPES", "1"}});
    EXPECT_TRUE(line(shapes, "motionPolicy ").endsWith("showsButtonShapes=true"));
    EXPECT_TRUE(line(shapes, "displayOptions ").endsWith("showsButtonShapes=true"));
}

TEST(DesignCommands, SymbolsListsTheSetAndRendersEveryName) {
    QTemporaryDir out;
    const ToolRun run = devtool({"symbols", "--render", out.path()}, {{"CORVANE_TEST_REDUCE_MOTION", "1"}});
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    ASSERT_EQ(run.lines.size(), Design::symbolNames().size());
    EXPECT_EQ(run.lines.value(0), "mic.fill :/corvane/icons/mic.fill.svg");
    for (const QString& name : Design::symbolNames()) {
        const QImage image(QDir(out.path()).filePath(name + ".png"));
        EXPECT_EQ(image.size(), QSize(32, 32)) << name.toStdString();
    }
    // The attention mark in its two colours: the orange triangle (as dark as a light window needs)
    // and the dark mark.
    const QImage attention(QDir(out.path()).filePath("exclamationmark.triangle.fill.png"));
    EXPECT_NEAR(attention.pixelColor(6, 24).hueF(), QColor(0xff, 0x78, 0x00).hueF(), 0.02);
    EXPECT_LT(attention.pixelColor(6, 24).lightness(), QColor(0xff, 0x78, 0x00).lightness());
    EXPECT_LT(attention.pixelColor(16, 14).lightness(), 80);
}
