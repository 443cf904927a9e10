#pragma once

// Helpers for view tests: a widget built over its view model offscreen, what a screen reader
// reads of it, and a PNG of it under the build tree for a person to look at.

#include <QApplication>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace corvane::test {

// One element of a widget's accessibility tree, as Qt's AT-SPI bridge publishes it.
struct AccessibleNode {
    QString role; // QAccessible::Role's name: "Window", "MenuBar", "Button", "StaticText", ...
    QString name;
    QString text; // the value or description where the name is not all there is
    int depth = 0;
};

// The tree depth first, the root at depth 0.
std::vector<AccessibleNode> accessibleTree(QWidget& root);
// The accessible names in the tree, without empty ones.
QStringList accessibleNames(QWidget& root);
// The names a screen reader reaches: what is hidden, and all under it, is left out.
QStringList shownAccessibleNames(QWidget& root);
// "Role name" lines, indented by depth: easy to compare and to print on failure.
QString describeAccessibleTree(QWidget& root);
// The texts of the labels and then of the buttons that would show under the root, empty ones left out.
QStringList shownTexts(QWidget& root);
// What a tooltip shows: the text of its markup, as QToolTip lays out whatever looks like markup.
QString shownToolTip(const QString& toolTip);

// A left click whose press and release have `between` run between them (a wait for something
// that rebuilds views); false when the widget did not outlive it.
bool clickAcross(QWidget* widget, const std::function<void()>& between);

// Titles and names as a hostile program or a broken summary service writes them: 3,000 nested
// tables (a stack overflow in Qt's layout as markup), a picture from disk, a link, bold, an entity
// and an ampersand.
QStringList hostileTexts();
// The labels under the root that would read their text as markup (any format but Qt::PlainText),
// by their text's start.
QStringList markupLabels(QWidget& root);

// <build>/snapshots/<name>.png; returns the path (empty when it could not be written).
QString saveSnapshot(QWidget& widget, const QString& name);
QString snapshotDirectory();

enum class Appearance { light, dark };
// Sets the application palette (Qt 6.4 has no colour-scheme setter); restored by ViewHarness.
void setAppearance(Appearance appearance);
// Multiplies the application font's size, as a large text setting would; restored by ViewHarness.
void setTextScale(double factor);

// Shows a view offscreen for as long as the harness lives:
//     ViewHarness<CallsView> h(model);   // the view's constructor arguments
//     h.view().resize(900, 600);
//     EXPECT_TRUE(h.names().contains("Search"));
//     h.snapshot("calls-empty-dark");
// The palette and font in force when the harness was made are put back when it goes.
template <class View> class ViewHarness {
public:
    template <class... Args>
    explicit ViewHarness(Args&&... args)
        : palette_(QApplication::palette()), font_(QApplication::font()),
          view_(std::make_unique<View>(std::forward<Args>(args)...)) {
        view_->show();
        settle();
    }
    ~ViewHarness() {
        view_.reset();
        QApplication::setPalette(palette_);
        QApplication::setFont(font_);
    }
    ViewHarness(const ViewHarness&) = delete;
    ViewHarness& operator=(const ViewHarness&) = delete;

    View& view() { return *view_; }
    QStringList names() { return accessibleNames(*view_); }
    std::vector<AccessibleNode> tree() { return accessibleTree(*view_); }
    QString describe() { return describeAccessibleTree(*view_); }
    // Lets layout and polish run, then saves the PNG.
    QString snapshot(const QString& name) {
        settle();
        return saveSnapshot(*view_, name);
    }
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

private:
    QPalette palette_;
    QFont font_;
    std::unique_ptr<View> view_;
};

} // namespace corvane::test
