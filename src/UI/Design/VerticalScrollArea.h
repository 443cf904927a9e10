#pragma once

#include <QScrollArea>

namespace corvane {

// A scroll area that scrolls down only: its widget is as wide as the view (less the scroll bar
// when it needs one) and as tall as its text needs at that width, or as the view when that is
// taller. Qt's resizable scroll area keeps a widget with wrapping text as wide as the view without
// its scroll bar, which then covers the widget's right edge.
class VerticalScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit VerticalScrollArea(QWidget* parent = nullptr);

    // Puts the widget in the view and keeps it fitted; the widget before it is given back.
    QWidget* replaceContent(QWidget* widget);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();

    bool fitting_ = false;
};

} // namespace corvane
