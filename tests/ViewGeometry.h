#pragma once

// The layout of a shown window judged from its widgets' geometry, never from its pixels, and the
// text scales and palettes its pictures are taken in.

#include "ViewTestSupport.h"

#include "UI/Shell/AppWindows.h"
#include "UI/ViewModels/Shell/FocusedCommandTargets.h"
#include "UI/ViewModels/Shell/MainMenuCommands.h"

#include <QFont>
#include <QPalette>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace corvane::test {

// A small laptop's screen: the picture tests run on one this size (see tests/CMakeLists.txt).
inline constexpr QSize laptopScreen{1366, 768};
// Whether the primary screen is that size, with what to do when it is not.
bool onLaptopScreen(QString* why = nullptr);

// One line for each fault a person would see in the window as it is laid out now:
// - a widget with text, or a button, reaches outside its window, outside a parent that clips it,
//   or outside a scroll area's view sideways (below or above the view is where it scrolls to);
// - a label's text needs more room than it has (at its width, a wrapping label's heightForWidth is
//   taller than it; another label's size hint is larger; a label that elides by design is judged by
//   its height alone);
// - a button, field or list box is smaller than its minimum size hint;
// - a scroll area shows a horizontal scroll bar;
// - a top-level window is larger than the screen's available area or cannot be made to fit it.
QStringList layoutFaults(QWidget& window);

// One line for each Tab stop of the window that shows no focus ring when Tab lands on it, and for
// each step of Tab that goes back up the window's column (out of reading order). Tabs through the
// window from its first stop; the focus is left where the walk ends.
QStringList focusFaults(QWidget& window);

// The scales and palettes of the pictures: 100, 150 and 200 %, each light and dark.
struct PictureCase {
    double factor;
    Appearance appearance;
    // "100-light", "200-dark": the end of the picture's name.
    QString suffix() const;
};
const std::vector<PictureCase>& pictureCases();

// The case's palette for as long as it lives; the palette and font before it are put back after.
class PictureScope {
public:
    explicit PictureScope(const PictureCase& picture);
    ~PictureScope();
    PictureScope(const PictureScope&) = delete;
    PictureScope& operator=(const PictureScope&) = delete;

private:
    QPalette palette_;
    QFont font_;
};

// The main menu's host that does nothing: what a window's menu bar needs to be built.
MainMenuCommands::Host idleMenuHost();

// The application's main windows as AppWindows makes, places and shows them on the screen, with the
// main menu on each, their content given by the test.
class PictureWindows {
public:
    explicit PictureWindows(std::function<void(AppWindow, ShellWindow&)> fill);
    ShellWindow& show(AppWindow window);

private:
    FocusedCommandTargets targets_;
    MainMenuCommands commands_;
    AppWindows windows_;
};

// Lets layout settle, saves <snapshots>/pictures/<name>.png and gives the window's layout and focus
// faults.
QStringList takePicture(QWidget& window, const QString& name);

} // namespace corvane::test
