#pragma once

#include <QWidget>

class QLabel;

namespace corvane {

class RowOrColumnLayout;
class ScaledSystemButton;
class SymbolImage;
struct ReadingColumn;

// Where a list or pane has nothing to show yet: a large symbol, a title, an optional description
// and optional buttons (bordered, or prominent), centred and as wide as the reading column's text.
class EmptyState : public QWidget {
    Q_OBJECT

public:
    struct Action {
        QString title;
        std::function<void()> run;
        // Bordered unless prominent; a destructive one says so (and stays bordered).
        bool prominent = false;
        bool destructive = false;
    };

    EmptyState(const QString& title, const QString& symbolName, const QString& description = {},
               QList<Action> actions = {}, QWidget* parent = nullptr);

    // max(min(W − 64, 520 × kc), 180) for the surrounding column.
    static double maximumWidth(const ReadingColumn& column);
    static double symbolHeight(double factor) { return 38 * factor; }
    static double spacing(double factor) { return 8 * factor; }

    QList<ScaledSystemButton*> buttons() const { return buttons_; }
    RowOrColumnLayout* buttonLayout() const { return buttonLayout_; }
    SymbolImage* symbol() const { return symbol_; }

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void relayout();

    QWidget* content_;
    SymbolImage* symbol_;
    QList<ScaledSystemButton*> buttons_;
    RowOrColumnLayout* buttonLayout_ = nullptr;
};

} // namespace corvane
