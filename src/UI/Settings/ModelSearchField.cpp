#include "UI/Settings/ModelSearchField.h"

#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"
#include "Support/QA/QAMode.h"
#include "UI/Design/ElidedLabel.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/SymbolRenderer.h"
#include "UI/ViewModels/Settings/ModelSearch.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace corvane {

namespace {
const char* const queryVariable = "CORVANE_TEST_MODEL_SEARCH";

// Fills each "%d" of a looked-up format with the next number.
QString withNumbers(const char* format, std::initializer_list<qsizetype> numbers) {
    QString text = L10n::text(format);
    for (const qsizetype number : numbers) {
        const qsizetype at = text.indexOf(QLatin1String("%d"));
        if (at < 0)
            break;
        text.replace(at, 2, QString::number(number));
    }
    return text;
}

QWidget* rowWidget(const QString& identifier, bool selected, const QPalette& palette, double ratio) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(6, 2, 6, 2);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new Design::ElidedLabel(ModelSearch::modelName(identifier)));
    if (const auto provider = ModelSearch::provider(identifier)) {
        auto* label = new Design::ElidedLabel(*provider);
        label->setForegroundRole(QPalette::PlaceholderText);
        texts->addWidget(label);
    }
    line->addLayout(texts, 1);
    if (selected) {
        auto* mark = Design::plainLabel();
        mark->setPixmap(QPixmap::fromImage(Design::renderSymbol(QStringLiteral("checkmark"), 14, ratio,
                                                                palette.color(QPalette::PlaceholderText))));
        line->addWidget(mark);
    }
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}
} // namespace

// A tool window rather than a popup: Qt does not offer a popup's contents to assistive
// technologies. It closes as a popup does, when another window takes the activation.
ModelSearchPanel::ModelSearchPanel(const QStringList& models, const QString& selected, QWidget* parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint),
      controller_(new ModelSearchPanelController(models, selected, this)) {
    setWindowTitle(L10n::text("Search models"));
    setFrameShape(QFrame::StyledPanel);
    setFixedSize(380, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    search_ = new QLineEdit;
    search_->setAccessibleName(L10n::text("Search models"));
    search_->setPlaceholderText(withNumbers("Search %d models", {models.size()}));
    search_->installEventFilter(this);
    layout->addWidget(search_);
    list_ = new QListWidget;
    list_->setAccessibleName(L10n::text("Models"));
    list_->setMouseTracking(true);
    list_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(list_, 1);
    typed_ = new QPushButton;
    typed_->setFlat(true);
    layout->addWidget(typed_);
    count_ = Design::plainLabel();
    count_->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(count_);

    connect(search_, &QLineEdit::textEdited, controller_, &ModelSearchPanelController::setQuery);
    connect(controller_, &ModelSearchPanelController::changed, this, &ModelSearchPanel::refresh);
    connect(controller_, &ModelSearchPanelController::picked, this, [this](const QString& identifier) {
        emit picked(identifier);
        close();
    });
    connect(controller_, &ModelSearchPanelController::dismissed, this, &QWidget::close);
    connect(list_, &QListWidget::itemEntered, this,
            [this](QListWidgetItem* item) { controller_->hover(list_->row(item)); });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        controller_->hover(list_->row(item));
        controller_->chooseHighlighted();
    });
    connect(typed_, &QPushButton::clicked, this, [this] {
        if (const auto offer = controller_->typedOffer()) {
            emit picked(*offer);
            close();
        }
    });
    refresh();
}

bool ModelSearchPanel::event(QEvent* event) {
    // Activated by the field (never in QA mode), it goes when another window takes the activation.
    if (event->type() == QEvent::WindowActivate && activated_)
        wasActive_ = true;
    if (event->type() == QEvent::WindowDeactivate && wasActive_ && isVisible())
        close();
    return QFrame::event(event);
}

void ModelSearchPanel::activate() {
    activated_ = true;
    activateWindow();
}

bool ModelSearchPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        using Key = ModelSearchPanelController::Key;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
            return controller_->key(Key::up);
        case Qt::Key_Down:
            return controller_->key(Key::down);
        case Qt::Key_Escape:
            return controller_->key(Key::escape);
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return controller_->key(Key::enter);
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void ModelSearchPanel::refresh() {
    const QStringList& matches = controller_->matches();
    if (search_->text() != controller_->query())
        search_->setText(controller_->query());
    // The rows on screen are always the matches a click or Return picks, in their order.
    if (shown_ != matches) {
        shown_ = matches;
        list_->clear();
        for (const QString& identifier : matches) {
            const bool selected = identifier == controller_->selected();
            auto* item = new QListWidgetItem(list_);
            item->setData(Qt::UserRole, identifier);
            // What a screen reader reads: the whole identifier, and whether it is the choice.
            item->setData(Qt::AccessibleTextRole, identifier);
            item->setData(Qt::AccessibleDescriptionRole, selected ? L10n::text("Selected") : QString());
            QWidget* row = rowWidget(identifier, selected, palette(), devicePixelRatioF());
            item->setSizeHint(row->sizeHint());
            list_->setItemWidget(item, row);
        }
    }
    const int highlighted = controller_->highlighted();
    if (highlighted >= 0 && highlighted < list_->count()) {
        list_->setCurrentRow(highlighted);
        list_->scrollToItem(list_->item(highlighted));
    } else {
        list_->setCurrentRow(-1);
    }
    const auto offer = controller_->typedOffer();
    typed_->setVisible(offer.has_value());
    if (offer) {
        typed_->setText(Design::plainMenuText(L10n::filled("Use “%@”", {*offer})));
        typed_->setAccessibleName(L10n::filled("Use “%@”", {*offer}));
    }
    count_->setText(withNumbers("%d of %d models", {matches.size(), controller_->models().size()}));
    count_->setAccessibleName(count_->text());
}

ModelSearchField::ModelSearchField(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button_ = new QPushButton(L10n::text("Choose a model"));
    button_->setAccessibleName(L10n::text("Model"));
    layout->addWidget(button_);
    layout->addStretch();
    connect(button_, &QPushButton::clicked, this, [this] { open(); });
}

void ModelSearchField::setModels(const QStringList& models, const QString& selected) {
    models_ = models;
    selected_ = selected;
    button_->setText(selected.isEmpty() ? L10n::text("Choose a model") : Design::plainMenuText(selected));
    button_->setAccessibleDescription(selected.isEmpty() ? L10n::text("Choose a model") : selected);
}

void ModelSearchField::open(const QString& query) {
    if (panel_)
        panel_->close();
    panel_ = new ModelSearchPanel(models_, selected_, this);
    panel_->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel_, &ModelSearchPanel::picked, this, [this](const QString& identifier) {
        if (choose)
            choose(identifier);
    });
    // In QA mode the variable's query applies however the panel opened.
    if (QAMode::isActive() && qEnvironmentVariableIsSet(queryVariable))
        panel_->controller().setQuery(qEnvironmentVariable(queryVariable));
    else if (!query.isEmpty())
        panel_->controller().setQuery(query);
    panel_->move(button_->mapToGlobal(QPoint(0, button_->height())));
    // A QA instance never takes the focus from the machine's owner.
    if (QAMode::isActive())
        panel_->setAttribute(Qt::WA_ShowWithoutActivating);
    panel_->show();
    if (!QAMode::isActive())
        panel_->activate();
    panel_->searchField()->setFocus();
}

void ModelSearchField::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    openForQAIfAsked();
}

void ModelSearchField::openForQAIfAsked() {
    // Each time the field comes on screen, as the hook is run from its appearance.
    if (!QAMode::isActive() || !qEnvironmentVariableIsSet(queryVariable) || models_.isEmpty())
        return;
    open();
    Log::info(QStringLiteral("qa hooks: model search open with %1 of %2 models")
                  .arg(ModelSearch::models(models_, qEnvironmentVariable(queryVariable)).size())
                  .arg(models_.size()));
}

} // namespace corvane
