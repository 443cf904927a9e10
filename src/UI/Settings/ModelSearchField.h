#pragma once

#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace corvane {

class ModelSearchPanelController;

// The panel of the model search field: the search, the matches and their count, in a window of
// its own below the field's button.
class ModelSearchPanel : public QFrame {
    Q_OBJECT
public:
    ModelSearchPanel(const QStringList& models, const QString& selected, QWidget* parent = nullptr);

    ModelSearchPanelController& controller() const { return *controller_; }
    QLineEdit* searchField() const { return search_; }
    QListWidget* list() const { return list_; }
    QLabel* countLine() const { return count_; }
    QPushButton* typedButton() const { return typed_; }
    // Takes the activation; from then on it closes when another window takes it.
    void activate();

signals:
    void picked(const QString& identifier);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    ModelSearchPanelController* controller_;
    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* typed_ = nullptr;
    QLabel* count_ = nullptr;
    QStringList shown_;
    bool activated_ = false;
    bool wasActive_ = false;
};

// "Model": a button titled with the chosen identifier that opens the searchable popup below it.
class ModelSearchField : public QWidget {
    Q_OBJECT
public:
    explicit ModelSearchField(QWidget* parent = nullptr);

    void setModels(const QStringList& models, const QString& selected);
    // Opens the popup with the query (the QA hook passes its own).
    void open(const QString& query = {});
    ModelSearchPanel* panel() const { return panel_; }
    QPushButton* button() const { return button_; }

    std::function<void(const QString&)> choose;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openForQAIfAsked();

    QStringList models_;
    QString selected_;
    QPushButton* button_ = nullptr;
    QPointer<ModelSearchPanel> panel_;
};

} // namespace corvane
