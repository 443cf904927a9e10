// Every shared view from its fixture states in the gallery window: the widgets, texts and
// accessible names a screen reader gets, every visible text through the string table, and
// pictures at standard and largest, light and dark, and with reduce motion, for a person to look at.
#include "TestSupport.h"

#include "DesignTestSupport.h"
#include "Support/App/AppPreferences.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/ManualClock.h"
#include "Support/Setup/Failure.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/SharedViewsGallery.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/Design/TransientNotice.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProcess>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
QStringList visibleTexts(const QWidget& root) {
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>())
        if (!label->text().isEmpty() && label->isVisibleTo(&root))
            texts.append(label->text());
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&root))
            texts.append(button->text());
    return texts;
}

QList<std::pair<QString, QString>> accessibleElements(const QWidget& root) {
    QList<std::pair<QString, QString>> found;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (accessible && !accessible->state().invisible && !accessible->text(QAccessible::Name).isEmpty())
            found.append({accessible->text(QAccessible::Name), accessible->text(QAccessible::Description)});
    }
    return found;
}
} // namespace

TEST(SharedViewsGallery, HoldsEveryViewWithItsTextsAndAccessibleNames) {
    ManualClock clock;
    AppPreferences preferences(PreferenceStore::memory());
    QStringList printed;
    SharedViewsGallery gallery(
        {clock, clock, preferences, nullptr, [&](const QString& line) { printed.append(line); }});
    textScaleRoot(&gallery, preferences);
    gallery.show();
    QApplication::processEvents();
    EXPECT_EQ(gallery.windowTitle(), "Corvane shared views");

    const auto elements = accessibleElements(gallery);
    for (const auto& expected : QList<std::pair<QString, QString>>{
             {"Status", "Failed"},
             {"Status", "Transcribing the call"},
             {"Your microphone level", "No audio yet"},
             {"Slack level", "Unavailable"},
             {"Transcribing", "In progress · Transcribing the call"},
             {"Recorded", "Complete"},
             {"Writing notes", "Waiting"},
         }) {
        EXPECT_TRUE(elements.contains(expected))
            << expected.first.toStdString() << " / " << expected.second.toStdString();
    }
    const QStringList texts = visibleTexts(gallery);
    for (const char* text : {"Write Notes", "Show Log", "Fix…", "Check Setup…", "Microphone access is off",
                             "Transcribing the call · 01:15 elapsed", "Moved to the Trash", "Undo"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;

    for (QAbstractButton* button : gallery.findChildren<QAbstractButton*>())
        if (button->text() == "Fix…" || button->text() == "Check Setup…" || button->text() == "Show Log")
            button->click();
    EXPECT_TRUE(printed.contains("open microphone settings"));
    EXPECT_TRUE(printed.contains("open setup"));
    EXPECT_TRUE(printed.contains("perform showLog"));

    // The notice comes back whenever it leaves.
    const TransientNotice* first = gallery.findChild<TransientNotice*>();
    ASSERT_NE(first, nullptr);
    const QUuid id = first->id();
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->parentWidget()->rect().contains(first->geometry()))
        << first->geometry().y() << " " << first->parentWidget()->height();
    clock.advance(6.1);
    QApplication::processEvents();
    bool replaced = false;
    for (const TransientNotice* notice : gallery.findChildren<TransientNotice*>())
        replaced = replaced || notice->id() != id;
    EXPECT_TRUE(replaced);
}

TEST(SharedViewsGallery, EveryVisibleTextComesThroughTheStringTable) {
    L10n::setTestTransform(
        [](const QString& text) { return QStringLiteral("«") + text + QStringLiteral("»"); });
    ManualClock clock;
    AppPreferences preferences(PreferenceStore::memory());
    SharedViewsGallery gallery({clock, clock, preferences, nullptr, {}});
    gallery.show();
    QApplication::processEvents();
    L10n::setTestTransform({});
    for (const QString& text : visibleTexts(gallery)) {
        // Fixture data (failure titles, a call app's name, a capture error) is not ours to translate.
        const bool fixture =
            text == "Slack" || text.contains("call audio track") || text.startsWith("Level meter") ||
            text.startsWith("Status") || text.startsWith("Processing") || text.startsWith("Failure") ||
            text.startsWith("Empty") || text.startsWith("Health") || text.startsWith("Transient") ||
            text.startsWith("Drain") || text.contains("Notes were not finished") ||
            text.contains("Waiting for the transcription model") ||
            // the prebuilt failure is worded once per process
            text == Failure::notFinished().explanation;
        if (!fixture) {
            EXPECT_TRUE(text.contains(QStringLiteral("«"))) << text.toStdString();
        }
    }
}

TEST(SharedViewsGallery, PicturesAtStandardAndLargestLightAndDark) {
    for (const auto& [scaleName, factor] : {std::pair{"standard", 1.0}, {"largest", 2.0}}) {
        for (const auto& [paletteName, palette] :
             {std::pair{"light", test::lightPalette()}, std::pair{"dark", test::darkPalette()}}) {
            ManualClock clock;
            AppPreferences preferences(PreferenceStore::memory());
            preferences.setTextScale(factor);
            SharedViewsGallery gallery({clock, clock, preferences, nullptr, {}});
            gallery.setPalette(palette);
            textScaleRoot(&gallery, preferences);
            gallery.resize(factor > 1 ? 1400 : 900, factor > 1 ? 1800 : 1000);
            gallery.show();
            // Views laid out again for the largest text show their new parts one event later.
            const auto settled = [&] {
                for (const QAbstractButton* button : gallery.findChildren<QAbstractButton*>())
                    if (!button->isVisible())
                        return false;
                return true;
            };
            EXPECT_TRUE(test::processEventsUntil(settled));
            clock.advance(0.5);
            const QString suffix = QStringLiteral("%1-%2").arg(scaleName, paletteName);
            gallery.grab().save(test::galleryPath("shared-views-" + suffix));
            for (const auto& [name, view] : gallery.views())
                EXPECT_TRUE(view->grab().save(test::galleryPath("view-" + name + "-" + suffix)))
                    << name.toStdString();
        }
    }
}

TEST(SharedViewsGallery, TheDeveloperCommandSavesEachViewAndStepsTheMetersUnderReduceMotion) {
    const auto run = [](const QString& folder, bool reduceMotion) {
        QProcess views;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        if (reduceMotion)
            environment.insert("CORVANE_TEST_REDUCE_MOTION", "1");
        views.setProcessEnvironment(environment);
        views.start(CORVANE_TOOLS_DIR "/corvane-devtool", {"views", "--seconds", "0", "--png", folder});
        EXPECT_TRUE(views.waitForFinished(60'000));
        EXPECT_EQ(views.exitCode(), 0) << views.readAllStandardError().toStdString();
        return QString::fromUtf8(views.readAllStandardOutput());
    };
    const QString base = QFileInfo(test::galleryPath("x")).absolutePath();
    const QString moving = base + "/views";
    const QString stepped = base + "/views-reduce-motion";
    EXPECT_TRUE(run(moving, false).contains("saved 16 pictures"));
    EXPECT_TRUE(run(stepped, true).contains("saved 16 pictures"));
    for (const char* name : {"meter-wide", "meter-compact", "status-failed", "failure-download",
                             "health-verification", "transient-notice", "drain-line"})
        EXPECT_FALSE(QImage(moving + "/" + name + ".png").isNull()) << name;
    // The stepped meter draws five segments where the smooth one draws a track.
    EXPECT_NE(QImage(moving + "/meter-compact.png"), QImage(stepped + "/meter-compact.png"));
    EXPECT_NE(QImage(moving + "/meter-wide.png"), QImage(stepped + "/meter-wide.png"));

    QProcess wrong;
    wrong.start(CORVANE_TOOLS_DIR "/corvane-devtool", {"views", "--seconds", "nope"});
    ASSERT_TRUE(wrong.waitForFinished(60'000));
    EXPECT_EQ(wrong.exitCode(), 64);
}
