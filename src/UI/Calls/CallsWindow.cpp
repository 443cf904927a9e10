#include "UI/Calls/CallsWindow.h"

#include "Store/CallStore.h"
#include "Support/App/AppPreferences.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/TimerScheduler.h"
#include "UI/Calls/CachedScrollBar.h"
#include "UI/Calls/CallRowDelegate.h"
#include "UI/Calls/CallsListMotion.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DetailWidthReader.h"
#include "UI/Design/EmptyState.h"
#include "UI/Design/FailureBlock.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/ReadingColumn.h"
#include "UI/Design/SymbolRenderer.h"
#include "UI/Design/TextRole.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/Design/TransientNotice.h"
#include "UI/Design/WrappingLabel.h"
#include "UI/Detail/KeyboardShortcutsSheet.h"
#include "UI/ViewModels/Calls/CallsListModel.h"
#include "UI/ViewModels/Calls/CallsWindowController.h"
#include "UI/ViewModels/Design/TransientNoticeController.h"
#include "UI/ViewModels/Shell/FocusedCommandTargets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int sidebarMinimum = 240;
constexpr int sidebarIdeal = 280;
constexpr int sidebarMaximum = 360;

QLabel* label(const QString& text, TextRole role, QWidget* parent, std::optional<TextWeight> weight = {}) {
    auto* l = new Design::WrappingLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    Design::setTextRole(l, role, weight);
    return l;
}

} // namespace

CallsWindow::CallsWindow(CallsWindowController& controller, CallsListModel& list,
                         const AppPreferences& preferences, TimerScheduler& timers,
                         FocusedCommandTargets* targets, QWidget* parent)
    : QWidget(parent), controller_(controller), model_(list), timers_(timers), targets_(targets),
      notices_(std::make_unique<TransientNoticeController>(timers, nullptr)) {
    setObjectName(QStringLiteral("calls-window"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(makeSidebar(preferences));
    splitter_->addWidget(makeDetail());
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({sidebarIdeal, 700});
    layout->addWidget(splitter_);
    textScaleRoot(detailStack_->parentWidget(), preferences);

    alert_ = new QMessageBox(QMessageBox::Warning, L10n::text("Could not complete the action"), {},
                             QMessageBox::NoButton, this);
    alert_->setText(L10n::text("Could not complete the action"));
    alert_->addButton(L10n::text("OK"), QMessageBox::AcceptRole);
    // Its message names files and carries the system's words.
    Design::plainLabels(alert_);
    connect(alert_, &QMessageBox::finished, this, [this] { controller_.dismissAlert(); });

    connect(&controller_, &CallsWindowController::emptyChanged, this, &CallsWindow::showEmptyState);
    connect(&controller_, &CallsWindowController::detailChanged, this, &CallsWindow::showDetail);
    connect(&controller_, &CallsWindowController::selectionChanged, this, &CallsWindow::showSelection);
    connect(&controller_, &CallsWindowController::alertChanged, this, &CallsWindow::showAlert);
    connect(&controller_, &CallsWindowController::stateChanged, this, &CallsWindow::publishActions);
    connect(&controller_, &CallsWindowController::importRequested, this, &CallsWindow::openImporter);
    connect(&controller_, &CallsWindowController::shortcutsRequested, this, &CallsWindow::showShortcuts);
    connect(&controller_, &CallsWindowController::searchPresented, this, [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });
    connect(&controller_, &CallsWindowController::queryChanged, this, [this] {
        if (search_->text() != controller_.query())
            search_->setText(controller_.query());
    });
    connect(&controller_, &CallsWindowController::scopeChanged, this, [this] {
        if (QAbstractButton* button = scopes_->button(int(controller_.scope())))
            button->setChecked(true);
    });
    connect(&controller_, &CallsWindowController::noticeShown, this,
            [this](const TransientNoticeMessage& notice) { notices_->show(notice); });
    connect(&model_, &CallsListModel::rowsApplied, this, &CallsWindow::showSelection);
    connect(&model_, &CallsListModel::callCountChanged, this, &CallsWindow::showEmptyState);

    showEmptyState();
    showDetail();
    showSelection();
    publishActions();
}

CallsWindow::~CallsWindow() {
    if (targets_)
        targets_->publishWindow(std::nullopt);
}

QWidget* CallsWindow::makeSidebar(const AppPreferences& preferences) {
    sidebar_ = new QWidget(this);
    sidebar_->setObjectName(QStringLiteral("calls-sidebar"));
    sidebar_->setMinimumWidth(sidebarMinimum);
    sidebar_->setMaximumWidth(sidebarMaximum);
    sidebarTextScaleRoot(sidebar_, preferences);
    auto* layout = new QVBoxLayout(sidebar_);
    layout->setContentsMargins(8, 8, 0, 0);
    layout->setSpacing(6);

    search_ = new QLineEdit(sidebar_);
    search_->setPlaceholderText(L10n::text("Search"));
    search_->setClearButtonEnabled(true);
    Design::setAccessible(search_, QAccessible::NoRole, L10n::text("Search"));
    Design::setTextRole(search_, TextRole::body);
    search_->installEventFilter(this);
    connect(search_, &QLineEdit::textChanged, this,
            [this](const QString& text) { controller_.setQuery(text); });
    layout->addWidget(search_);

    auto* scopeRow = new QHBoxLayout;
    scopeRow->setSpacing(2);
    scopes_ = new QButtonGroup(sidebar_);
    scopes_->setExclusive(true);
    for (SearchScope scope : allSearchScopes) {
        auto* button = new QToolButton(sidebar_);
        button->setText(L10n::text(rawValue(scope)));
        button->setCheckable(true);
        button->setChecked(scope == controller_.scope());
        button->setAutoRaise(true);
        Design::setTextRole(button, TextRole::meta);
        Design::setAccessible(button, QAccessible::RadioButton, button->text());
        scopes_->addButton(button, int(scope));
        scopeRow->addWidget(button);
    }
    scopeRow->addStretch();
    connect(scopes_, &QButtonGroup::idClicked, this,
            [this](int id) { controller_.setScope(SearchScope(id)); });
    layout->addLayout(scopeRow);
    sidebar_->installEventFilter(this);
    keepScopesInView();

    sidebarStack_ = new QStackedWidget(sidebar_);
    list_ = new QListView(sidebarStack_);
    list_->setObjectName(QStringLiteral("calls-list"));
    // Qt's own list interface, which reads the rows; a role of ours would hide them.
    Design::setAccessible(list_, QAccessible::NoRole, L10n::text("Calls"));
    delegate_ = setUpList(list_, model_);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->installEventFilter(this);
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        showRowMenu(list_->indexAt(at).row(), list_->viewport()->mapToGlobal(at));
    });
    // The user's choice is the selected current row: the list's own focus-in moves its current
    // row without selecting it, and a click on that row selects it without moving it.
    const auto chosen = [this] {
        const QModelIndex current = list_->selectionModel()->currentIndex();
        if (syncingSelection_ || !current.isValid() || !list_->selectionModel()->isSelected(current))
            return;
        if (const auto id = model_.callID(current.row()))
            controller_.select(id);
    };
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, chosen);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, chosen);
    sidebarStack_->addWidget(list_);

    emptyPage_ = new QWidget(sidebarStack_);
    emptyPage_->setObjectName(QStringLiteral("calls-empty"));
    new QVBoxLayout(emptyPage_);
    // The empty state is as wide as the sidebar allows, not the detail's reading column.
    emptyPage_->installEventFilter(this);
    sidebarStack_->addWidget(emptyPage_);
    layout->addWidget(sidebarStack_, 1);
    return sidebar_;
}

CallRowDelegate* CallsWindow::setUpList(QListView* list, CallsListModel& model) {
    list->setModel(&model);
    auto* delegate = new CallRowDelegate(list);
    list->setItemDelegate(delegate);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBar(new CachedScrollBar(Qt::Vertical, list));
    list->setDragEnabled(true);
    list->setDragDropMode(QAbstractItemView::DragOnly);
    list->setFrameShape(QFrame::NoFrame);
    new CallsListMotion(list, model);
    return delegate;
}

QWidget* CallsWindow::makeDetail() {
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("calls-detail"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    toolbar_ = new QToolBar(column);
    toolbar_->setObjectName(QStringLiteral("calls-toolbar"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    layout->addWidget(toolbar_);
    detailStack_ = new QStackedWidget(column);

    // Until the call detail takes this place.
    detailPlaceholder_ = new QWidget(detailStack_);
    detailPlaceholder_->setObjectName(QStringLiteral("call-detail-area"));
    auto* placeholderLayout = new QVBoxLayout(detailPlaceholder_);
    detailPlaceholderText_ = label({}, TextRole::readingHeader, detailPlaceholder_, TextWeight::semibold);
    placeholderLayout->addWidget(detailPlaceholderText_);
    detailStack_->addWidget(detailPlaceholder_);

    // The refused import: its failure block in the reading column, scrolling when it is long.
    auto* failure = new QScrollArea(detailStack_);
    failure->setObjectName(QStringLiteral("import-failure"));
    failure->setWidgetResizable(true);
    failure->setFrameShape(QFrame::NoFrame);
    failurePage_ = new QWidget(failure);
    auto* failureLayout = new QVBoxLayout(failurePage_);
    failureLayout->setContentsMargins(0, 32, 0, 0);
    failure->setWidget(failurePage_);
    new DetailWidthReader(failure, [this](double width) {
        ReadingColumn::publish(failurePage_, ReadingColumn{width, Design::scale(failurePage_)});
    });
    detailStack_->addWidget(failure);

    selectACall_ =
        new EmptyState(L10n::text("Select a call"), QStringLiteral("doc.text"), {}, {}, detailStack_);
    selectACall_->setObjectName(QStringLiteral("select-a-call"));
    detailStack_->addWidget(selectACall_);
    layout->addWidget(detailStack_, 1);

    noticeHost_ = new TransientNoticeHost(column, *notices_);
    return column;
}

void CallsWindow::setDetailView(QWidget* detail) {
    if (detailView_)
        detailView_->deleteLater();
    detailView_ = detail;
    if (detail) {
        detailPlaceholderText_->hide();
        detailPlaceholder_->layout()->addWidget(detail);
    } else {
        detailPlaceholderText_->show();
    }
}

void CallsWindow::showEmptyState() {
    // The list shows what the store lists; its own count decides, so the two never disagree.
    const bool listed = model_.callCount() > 0;
    sidebarStack_->setCurrentIndex(listed ? 0 : 1);
    if (listed) {
        focusList();
        return;
    }
    QList<EmptyState::Action> actions;
    if (controller_.emptyOffersImport())
        actions.append({L10n::text("Import Audio…"), [this] { openImporter(); }});
    delete empty_;
    empty_ = new EmptyState(controller_.emptyTitle(), controller_.emptySymbol(),
                            controller_.emptyDescription(), actions, emptyPage_);
    emptyPage_->layout()->addWidget(empty_);
}

void CallsWindow::showDetail() {
    using Detail = CallsWindowController::Detail;
    switch (controller_.detail()) {
    case Detail::call: {
        const auto record = controller_.selectedRecord();
        detailPlaceholderText_->setText(record ? record->displayTitle() : QString());
        detailStack_->setCurrentWidget(detailPlaceholder_);
        break;
    }
    case Detail::importFailure:
        showImportFailure();
        detailStack_->setCurrentIndex(1);
        break;
    case Detail::selectACall:
        detailStack_->setCurrentWidget(selectACall_);
        break;
    }
}

void CallsWindow::showImportFailure() {
    const std::optional<Failure> failure = controller_.importFailureBlock();
    if (!failure)
        return;
    if (failureBlock_) {
        failureBlock_->model().setFailure(*failure);
        return;
    }
    failureBlock_ = new FailureBlock(*failure, std::nullopt, nullptr, [this](const Failure::Action& action) {
        if (action.kind == Failure::Action::Kind::importAudio)
            openImporter();
    });
    auto* layout = static_cast<QVBoxLayout*>(failurePage_->layout());
    layout->addWidget(inReadingColumn(failureBlock_, 40, failurePage_));
    layout->addStretch();
}

void CallsWindow::showSelection() {
    const auto id = controller_.selectedCallID();
    const int row = id ? model_.rowOf(*id) : -1;
    const QModelIndex current = list_->selectionModel()->currentIndex();
    if (row < 0 ? !current.isValid() : current.row() == row)
        return;
    syncingSelection_ = true;
    if (row < 0) {
        list_->selectionModel()->clear();
    } else {
        const QModelIndex index = model_.index(row);
        list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        list_->scrollTo(index);
    }
    syncingSelection_ = false;
}

void CallsWindow::showAlert() {
    const std::optional<QString> message = controller_.alert();
    if (!message) {
        alert_->hide();
        return;
    }
    alert_->setInformativeText(*message);
    // Its message names files and carries the system's words.
    Design::plainLabels(alert_);
    alert_->open();
}

void CallsWindow::setUndoStack(QUndoStack* stack) {
    undoStack_ = stack;
    publishActions();
}

void CallsWindow::toggleSidebar() {
    sidebar_->setVisible(sidebar_->isHidden());
    if (sidebar_->isHidden() && sidebar_->isAncestorOf(focusWidget()) && detailView_)
        detailView_->setFocus(Qt::OtherFocusReason);
    publishActions();
}

void CallsWindow::publishActions() {
    if (!targets_)
        return;
    CallWindowActions actions = controller_.actions();
    actions.undoStack = undoStack_;
    actions.sidebarShown = !sidebar_->isHidden();
    actions.toggleSidebar = [self = QPointer(this)] {
        if (self)
            self->toggleSidebar();
    };
    targets_->publishWindow(std::move(actions));
}

void CallsWindow::openImporter() {
    auto* dialog = new QFileDialog(this, L10n::text("Import Audio…"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(CallsWindowController::importFilters());
    connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString& path) { controller_.importAudio(path); });
    dialog->open();
}

void CallsWindow::showShortcuts() {
    // One sheet at a time: asking again brings it forward.
    if (shortcuts_) {
        shortcuts_->raise();
        shortcuts_->activateWindow();
        return;
    }
    shortcuts_ = new KeyboardShortcutsSheet(
        [this] {
            // Done, Return or Escape: the sheet is over (and goes once the event loop turns).
            if (QDialog* sheet = shortcuts_.data()) {
                shortcuts_ = nullptr;
                sheet->deleteLater();
            }
        },
        this);
    shortcuts_->open();
}

void CallsWindow::showRowMenu(int row, const QPoint& globalPosition) {
    const auto id = model_.callID(row);
    if (!id)
        return;
    const std::optional<CallRecord> call = controller_.recordOf(*id);
    if (!call)
        return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString callID = *id;
    const auto icon = [menu](const char* name) {
        return Design::menuIcon(QString::fromLatin1(name), menu->palette());
    };
    QAction* copy = menu->addAction(icon("doc.on.doc"), L10n::text("Copy Summary"), this,
                                    [this, callID] { controller_.copySummary(callID); });
    copy->setEnabled(controller_.canCopySummary(*call));
    menu->addAction(L10n::text("Reveal in Finder"), this,
                    [this, callID] { controller_.revealInFileManager(callID); });
    QAction* again = menu->addAction(icon("arrow.clockwise"), L10n::text("Process Again"), this,
                                     [this, callID] { controller_.processAgain(callID); });
    again->setEnabled(controller_.canProcessAgain(*call));
    menu->addSeparator();
    QAction* trash = menu->addAction(icon("trash"), L10n::text("Move to Trash"), this,
                                     [this, callID] { controller_.moveToTrash(callID); });
    trash->setEnabled(call->canMoveToTrash);
    menu->popup(globalPosition);
}

void CallsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window opens on its list, so that the first key moves the selection or asks for "?";
    // coming back from minimized keeps the focus where it was. A list that has not filled yet
    // takes the focus when it does.
    if (!event->spontaneous()) {
        focusListWhenListed_ = true;
        focusList();
    }
}

void CallsWindow::focusList() {
    if (!focusListWhenListed_ || !list_->isVisibleTo(this))
        return;
    focusListWhenListed_ = false;
    // Unless the user went on meanwhile: into the search, or anywhere but the search field.
    QWidget* focused = focusWidget();
    if (!focused || (focused == search_ && search_->text().isEmpty()))
        list_->setFocus(Qt::OtherFocusReason);
}

void CallsWindow::keepScopesInView() {
    // The sidebar is never narrower than its four scopes side by side at its text scale.
    int needed = sidebar_->layout() ? sidebar_->layout()->contentsMargins().left() : 0;
    const auto buttons = scopes_->buttons();
    for (QAbstractButton* button : buttons)
        needed += button->sizeHint().width();
    needed += 2 * int(buttons.size() - 1);
    sidebar_->setMinimumWidth(std::clamp(needed, sidebarMinimum, sidebarMaximum));
}

bool CallsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sidebar_ && event->type() == Design::scaleChange())
        keepScopesInView();
    if (watched == emptyPage_ && event->type() == QEvent::Resize)
        ReadingColumn::publish(emptyPage_,
                               ReadingColumn{double(emptyPage_->width()), Design::scale(emptyPage_)});
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == search_ && key->key() == Qt::Key_Escape) {
            search_->clear();
            list_->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (watched == list_ && key->text() == QStringLiteral("?")) {
            showShortcuts();
            return true;
        }
        // The first and the last call, past the day headers that hold no call.
        if (watched == list_ && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End) &&
            key->modifiers() == Qt::NoModifier) {
            if (const QStringList calls = model_.callIDs(); !calls.isEmpty())
                controller_.select(key->key() == Qt::Key_Home ? calls.first() : calls.last());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace corvane
