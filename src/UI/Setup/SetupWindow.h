#pragma once

#include "UI/ViewModels/Design/LevelMeterModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace corvane {

class AppPreferences;
class SetupWindowController;
class VerticalScrollArea;

// The content of the "Welcome to Corvane" window: the page block in a scroll area over a footer
// with the step counter and the primary button. It draws the controller's state and forwards
// every press; one is made for each opening of the window.
class SetupWindow : public QWidget {
    Q_OBJECT

public:
    struct Parts {
        // The meters of the two-track test.
        LevelMeterModel::Services meter;
        // For the text scale; null: standard.
        const AppPreferences* preferences = nullptr;
        // Where audio and transcripts stay (the storage footnote).
        QString home;
        // The demo of page 0; empty: none.
        std::function<QWidget*()> makeDemo;
        // The shared rows of the last page, owned by the window once given; null: left out.
        QWidget* loginItemRow = nullptr;
        QWidget* prerequisiteRows = nullptr;
    };

    SetupWindow(SetupWindowController& controller, Parts parts, QWidget* parent = nullptr);
    ~SetupWindow() override;

    // The title of the page shown, where keyboard focus goes on a page change.
    QLabel* pageTitle() const { return title_; }
    QPushButton* primaryButton() const { return primary_; }

    // 560 × 600 points times the text scale; the window holds it to the screen.
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Shown;
    // What the page shows now; the page is built again only when this changes.
    Shown shown() const;
    // Builds the page again when what it shows changed, and updates the footer in place.
    void refresh();
    void rebuild();
    void refreshFooter();
    void buildPage(QVBoxLayout* content);
    void buildWelcome(QVBoxLayout* content);
    void buildMicrophone(QVBoxLayout* content);
    void buildCallAudio(QVBoxLayout* content);
    void buildReady(QVBoxLayout* content);
    void buildTrackTest(QVBoxLayout* content);
    void buildNotifications(QVBoxLayout* content);
    void keepSizes();
    double factor() const;

    SetupWindowController& controller_;
    Parts parts_;
    VerticalScrollArea* scroll_ = nullptr;
    QWidget* page_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* step_ = nullptr;
    QLabel* finishAfterCall_ = nullptr;
    QPushButton* primary_ = nullptr;
    // Kept across rebuilds so that they keep their own state.
    QPointer<QWidget> demo_;
    QPointer<QWidget> loginItemRow_;
    QPointer<QWidget> prerequisiteRows_;
    QPointer<QWidget> watchedWindow_;
    std::unique_ptr<Shown> shown_;
    // The track test's check marks that celebrate once the page shows.
    QList<QPointer<QWidget>> celebrating_;
    int shownPage_ = -1;
    bool rebuilding_ = false;
};

} // namespace corvane
