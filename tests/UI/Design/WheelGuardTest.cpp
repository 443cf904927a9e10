// The wheel over a setting in a scrolled page: it scrolls the page unless the control has the focus.
#include "TestSupport.h"
#include "ViewTestSupport.h"

#include "UI/Design/WheelGuard.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

using namespace corvane;
using namespace corvane::test;

namespace {

// A tall page in a scroll area with one control near its top, under a field that has the focus.
class Page : public QScrollArea {
public:
    explicit Page(QWidget* control) {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        field = new QLineEdit;
        layout->addWidget(field);
        layout->addWidget(control);
        layout->addSpacing(2000);
        setWidget(content);
        setWidgetResizable(true);
        resize(300, 200);
    }
    QLineEdit* field;
};

void wheel(QWidget* over) {
    const QPointF at = over->rect().center();
    QWheelEvent event(at, over->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &event);
}

} // namespace

TEST(WheelGuard, AnUnfocusedControlScrollsItsPageAndAFocusedOneTakesTheWheel) {
    Design::WheelGuard::install();
    Design::WheelGuard::install(); // once per process, however often asked
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        std::function<int(QWidget*)> value;
        // A spin box's wheel lands on its line edit.
        bool inner = false;
    };
    const Case cases[] = {
        {"combo box",
         [] {
             auto* box = new QComboBox;
             box->addItems({"8 seconds", "15 seconds", "Until I dismiss"});
             return box;
         },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentIndex(); }},
        {"slider",
         [] {
             auto* slider = new QSlider(Qt::Horizontal);
             slider->setRange(0, 10);
             slider->setValue(5);
             return slider;
         },
         [](QWidget* w) { return static_cast<QSlider*>(w)->value(); }},
        {"spin box",
         [] {
             auto* spin = new QSpinBox;
             spin->setRange(0, 10);
             spin->setValue(5);
             return spin;
         },
         [](QWidget* w) { return static_cast<QSpinBox*>(w)->value(); }, true},
    };
    for (const Case& c : cases) {
        QWidget* control = c.make();
        ViewHarness<Page> h(control);
        h.view().field->setFocus();
        ASSERT_TRUE(processEventsUntil([&] { return h.view().field->hasFocus(); }, 5000)) << c.name;
        ASSERT_GT(h.view().verticalScrollBar()->maximum(), 0) << c.name;
        EXPECT_NE(control->focusPolicy(), Qt::WheelFocus) << c.name << ": the wheel never gives it the focus";
        const int before = c.value(control);
        QWidget* target = c.inner ? control->findChild<QLineEdit*>() : control;
        ASSERT_TRUE(target) << c.name;
        wheel(target);
        EXPECT_EQ(c.value(control), before) << c.name << " changed under a passing wheel";
        EXPECT_GT(h.view().verticalScrollBar()->value(), 0) << c.name << ": the page did not scroll";

        h.view().verticalScrollBar()->setValue(0);
        control->setFocus();
        ASSERT_TRUE(processEventsUntil([&] { return control->hasFocus(); }, 5000)) << c.name;
        // A real wheel over the line edit goes on to the spin box; one sent here stops where sent.
        wheel(control);
        EXPECT_NE(c.value(control), before) << c.name << ": a focused control takes the wheel";
        EXPECT_EQ(h.view().verticalScrollBar()->value(), 0) << c.name;
    }
}
