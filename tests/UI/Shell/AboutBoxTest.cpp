// "About Corvane": the name, the version with its build, the licences, shown as plain text.
#include "ViewTestSupport.h"

#include "Support/App/AppVersion.h"
#include "UI/Shell/AboutBox.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

TEST(AboutBox, NamesTheVersionWithItsBuildAndTheLicencesAndClosesWithOK) {
    const QPointer<QMessageBox> box = AboutBox::open(nullptr);
    ViewHarness<QWidget>::settle();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), "About Corvane");
    EXPECT_EQ(box->text(), "Corvane");
    const QString text = box->informativeText();
    EXPECT_TRUE(text.contains("Version " + AppVersion::display())) << text.toStdString();
    EXPECT_TRUE(text.contains("/terms")) << "the licence of Corvane itself";
    EXPECT_TRUE(text.contains(QString("Qt ") + qVersion())) << "and of the Qt it is built with";
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
    EXPECT_FALSE(saveSnapshot(*box, "about-box").isEmpty());
    box->button(QMessageBox::Ok)->click();
    ViewHarness<QWidget>::settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(box) << "it goes when closed";
}
