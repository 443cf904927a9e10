#include "UI/Setup/SetupWindow.h"

#include "Support/Foundation/L10n.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/AttentionSymbol.h"
#include "UI/Design/ControlSize.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/FocusRing.h"
#include "UI/Design/HeadingLabel.h"
#include "UI/Design/LevelMeter.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/ProgressCircle.h"
#include "UI/Design/RowOrColumnLayout.h"
#include "UI/Design/ScaledSystemButton.h"
#include "UI/Design/ShapeAwareButton.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Design/TabOrder.h"
#include "UI/Design/TextRole.h"
#include "UI/Design/TextScale.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/Design/VerticalScrollArea.h"
#include "UI/Panels/MotionTransitions.h"
#include "UI/ViewModels/Setup/SetupWindowController.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

namespace {
constexpr int baseWidth = 560;
constexpr int leastHeight = 560;
constexpr int idealHeight = 600;
constexpr int padding = 40;

// Of their own classes, so that the design system's accessibility applies to them.
class SetupHeading : public HeadingLabel {
    Q_OBJECT

public:
    using HeadingLabel::HeadingLabel;

protected:
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
            QPainter painter(this);
            Design::paintFocusRing(painter, QRectF(rect()), 4, palette(), this);
        }
    }
};

class RowPart : public QLabel {
    Q_OBJECT

public:
    explicit RowPart(const QString& text, QWidget* parent = nullptr) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        Design::hideFromAccessibility(this);
        setText(text);
        Design::setTextRole(this, TextRole::body);
    }
};

class SetupRow : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};

QLabel* text(const QString& shown, TextRole role, bool secondary = false, bool selectable = false) {
    auto* label = Design::plainLabel(shown);
    label->setWordWrap(true);
    Design::setTextRole(label, role);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// Sized with the body text, so it grows with the text scale.
SymbolImage* symbolImage(const char* name, Symbol::Tone tone) {
    auto* image = new SymbolImage(Symbol{QString::fromLatin1(name), std::nullopt, tone});
    Design::setTextRole(image, TextRole::body);
    return image;
}

// A check under way: the turning circle, labelled by the word beside it.
QWidget* spinner() {
    auto* circle = new ProgressCircle(ControlSize::small);
    Design::hideFromAccessibility(circle);
    return circle;
}

// Title, symbol, then one mark with the status word, read as one element: the turning circle
// while the check runs, a check once it is ready, the attention mark while it needs the user.
const char* const statusMarkProperty = "corvane.statusMark";

QWidget* statusMark(QWidget* page) {
    for (QWidget* child : page->findChildren<QWidget*>())
        if (child->property(statusMarkProperty).toBool())
            return child;
    return nullptr;
}

QWidget* statusRow(const SetupWindowController::StatusRow& row) {
    auto* widget = new SetupRow;
    widget->setObjectName(QStringLiteral("statusRow"));
    Design::setAccessible(widget, QAccessible::StaticText, row.accessibleName());
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 12, 0, 12);
    auto* symbol = new SymbolImage(Symbol{row.symbol, std::nullopt, Symbol::Tone::inherited});
    Design::setTextRole(symbol, TextRole::body);
    layout->addWidget(symbol);
    layout->addWidget(new RowPart(row.title));
    layout->addStretch(1);
    QWidget* mark = nullptr;
    if (row.progress) {
        mark = spinner();
    } else if (row.success) {
        mark = symbolImage("checkmark.circle.fill", Symbol::Tone::secondary);
    } else {
        mark = new AttentionSymbol;
        Design::setTextRole(mark, TextRole::body);
    }
    mark->setObjectName(row.progress  ? QStringLiteral("checking")
                        : row.success ? QStringLiteral("ready")
                                      : QStringLiteral("needsAction"));
    // The page's transition finds the mark and the word to replace them.
    mark->setProperty(statusMarkProperty, true);
    layout->addWidget(mark);
    auto* word = new RowPart(row.word);
    word->setObjectName(QStringLiteral("statusWord"));
    layout->addWidget(word);
    return widget;
}

QAbstractButton* bordered(const QString& key, QWidget* context, std::function<void()> action) {
    auto* button = new ScaledSystemButton(ScaledSystemButton::Kind::bordered, L10n::text(key));
    button->setAutoDefault(false);
    QObject::connect(button, &QAbstractButton::clicked, context, std::move(action));
    return button;
}

QAbstractButton* link(const QString& key, QWidget* context, std::function<void()> action) {
    auto* button = new ShapeAwareButton(ShapeAwareButton::Variant::link, L10n::text(key));
    QObject::connect(button, &QAbstractButton::clicked, context, std::move(action));
    return button;
}

// Side by side where they fit, else one under the other.
QWidget* buttonRow(const QList<QAbstractButton*>& buttons) {
    auto* holder = new QWidget;
    auto* row = new RowOrColumnLayout(false, holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (auto* button : buttons)
        row->addWidget(button);
    return holder;
}
} // namespace

// Everything a page draws besides the footer and the rows that follow their own model.
struct SetupWindow::Shown {
    int page = 0;
    QString title;
    QString appNames;
    std::optional<SetupWindowController::StatusRow> row;
    bool microphoneHelp = false;
    SetupWindowController::CallAudioGuidance guidance;
    std::optional<SetupWindowController::TrackTestBlock> trackTest;
    std::optional<NotificationRowStatus> notifications;
    QString notificationsLabel;
    bool accountChoice = false;
    std::optional<QString> skipSummariesError;
    bool prerequisitesMissing = false;
    bool operator==(const Shown&) const = default;
};

SetupWindow::SetupWindow(SetupWindowController& controller, Parts parts, QWidget* parent)
    : QWidget(parent), controller_(controller), parts_(std::move(parts)) {
    setObjectName(QStringLiteral("setupWindow"));
    loginItemRow_ = parts_.loginItemRow;
    prerequisiteRows_ = parts_.prerequisiteRows;
    if (parts_.preferences)
        textScaleRoot(this, *parts_.preferences);

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(24);
    // Pages wrap to the window's width and scroll down only.
    scroll_ = new VerticalScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll_, 1);

    auto* footer = new QHBoxLayout;
    step_ = text(QString(), TextRole::footnote, true);
    step_->setWordWrap(false);
    footer->addWidget(step_);
    footer->addStretch(1);
    finishAfterCall_ = text(L10n::text("Finish this step after your call"), TextRole::meta, true);
    finishAfterCall_->setWordWrap(false);
    footer->addWidget(finishAfterCall_);
    primary_ = new ScaledSystemButton(ScaledSystemButton::Kind::prominent, QString());
    primary_->setObjectName(QStringLiteral("primaryButton"));
    primary_->setDefault(true);
    connect(primary_, &QPushButton::clicked, this, [this] { controller_.advance(); });
    footer->addWidget(primary_);
    outer->addLayout(footer);

    connect(&controller_, &SetupWindowController::changed, this, &SetupWindow::refresh);
    connect(&controller_, &SetupWindowController::pageShown, this, [this] {
        if (title_)
            title_->setFocus(Qt::OtherFocusReason);
    });
    connect(&controller_, &SetupWindowController::closeRequested, this, [this] {
        if (QWidget* top = window(); top && top != this)
            top->close();
        else
            close();
    });
    rebuild();
}

SetupWindow::~SetupWindow() = default;

double SetupWindow::factor() const {
    return Design::scale(this).factor();
}

void SetupWindow::keepSizes() {
    if (!layout())
        return;
    const double f = factor();
    const int margin = int(padding * f);
    layout()->setContentsMargins(margin, margin, margin, margin);
    // Never more than the screen holds: the pages wrap and scroll instead.
    const QSize screen = this->screen() ? this->screen()->availableGeometry().size() : QSize(4096, 4096);
    setMinimumSize(std::min(int(baseWidth * f), screen.width()), std::min(leastHeight, screen.height()));
    updateGeometry();
}

QSize SetupWindow::sizeHint() const {
    // Taller with the text too, where the screen has room: at 200 % a 600-point page would show
    // a few lines at a time.
    return {int(baseWidth * factor()), int(idealHeight * factor())};
}

bool SetupWindow::event(QEvent* event) {
    if (event->type() == Design::scaleChange() && !rebuilding_)
        keepSizes();
    return QWidget::event(event);
}

void SetupWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange && !rebuilding_)
        keepSizes();
}

void SetupWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    keepSizes();
    QWidget* top = window();
    if (top != watchedWindow_.data()) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = top;
        top->installEventFilter(this);
    }
}

bool SetupWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_.data() && event->type() == QEvent::Close)
        controller_.closed();
    return QWidget::eventFilter(watched, event);
}

void SetupWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        controller_.escape();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

SetupWindow::Shown SetupWindow::shown() const {
    Shown now;
    now.page = controller_.state().page();
    now.title = controller_.title();
    switch (now.page) {
    case 0:
        now.appNames = controller_.appNames();
        break;
    case 1:
        now.row = controller_.microphoneRow();
        now.microphoneHelp = controller_.showsMicrophoneHelp();
        break;
    case 2:
        now.row = controller_.callAudioRow();
        now.guidance = controller_.callAudioGuidance();
        break;
    default:
        now.trackTest = controller_.trackTestBlock();
        now.notifications = controller_.state().notifications();
        now.notificationsLabel = controller_.notificationsLabel();
        now.accountChoice = controller_.showsSummaryAccountChoice();
        now.skipSummariesError = controller_.skipSummariesError();
        now.prerequisitesMissing = controller_.showsPrerequisitesMissing();
    }
    return now;
}

void SetupWindow::refresh() {
    // Every line of the tool's setup run reaches here during a download: a page that shows the
    // same keeps its widgets, so that a button under the pointer stays the one pressed.
    if (const Shown now = shown(); !shown_ || *shown_ != now) {
        rebuild();
        return;
    }
    refreshFooter();
}

void SetupWindow::refreshFooter() {
    const SetupState& state = controller_.state();
    step_->setText(controller_.stepText());
    step_->setAccessibleName(controller_.stepText());
    const bool waits = controller_.showsFinishAfterCall();
    finishAfterCall_->setVisible(waits);
    primary_->setVisible(!waits);
    primary_->setText(controller_.primaryLabel());
    primary_->setEnabled(!state.isBusy());
}

void SetupWindow::rebuild() {
    rebuilding_ = true;
    const std::unique_ptr<Shown> before = std::exchange(shown_, std::make_unique<Shown>(shown()));
    const SetupState& state = controller_.state();
    // What moves from the page shown: all of it for a new page (it fades while the new one comes
    // in from 24 to the right), else the status row's mark and word.
    const bool reduce = DisplayOptions::current().reducesMotion;
    const Motion motion = *Motion::policy(Motion::state, reduce);
    const bool animated = page_ && scroll_->isVisible();
    const bool pageChanges = animated && shownPage_ != -1 && shownPage_ != state.page();
    const QPixmap oldPage = pageChanges ? pictureOf(page_) : QPixmap();
    const QRect oldPageAt = page_ ? page_->geometry() : QRect();
    const bool rowChanges = animated && !pageChanges && before && before->row && shown_->row;
    const bool markChanges = rowChanges && (before->row->success != shown_->row->success ||
                                            bool(before->row->progress) != bool(shown_->row->progress));
    const bool wordChanges = rowChanges && before->row->word != shown_->row->word;
    const QPixmap oldMark = markChanges ? pictureOf(statusMark(page_)) : QPixmap();
    const QPixmap oldWord = wordChanges ? pictureOf(page_->findChild<QWidget*>("statusWord")) : QPixmap();
    celebrating_.clear();
    // The shared rows and the demo live on across pages and redraws.
    for (QWidget* kept : {demo_.data(), loginItemRow_.data(), prerequisiteRows_.data()})
        if (kept) {
            kept->hide();
            kept->setParent(this);
        }
    const QString focused =
        focusWidget() && isAncestorOf(focusWidget()) ? focusWidget()->objectName() : QString();

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("page%1").arg(state.page()));
    auto* block = new QVBoxLayout(page);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(24);
    title_ = new SetupHeading(controller_.title());
    title_->setObjectName(QStringLiteral("pageTitle"));
    title_->setWordWrap(true);
    title_->setFocusPolicy(Qt::TabFocus);
    Design::setTextRole(title_, TextRole::onboardingTitle);
    Design::setAccessible(title_, QAccessible::Heading, title_->text());
    block->addWidget(title_);
    auto* content = new QVBoxLayout;
    content->setSpacing(16);
    buildPage(content);
    block->addLayout(content);
    block->addStretch(1);

    QWidget* old = scroll_->replaceContent(page);
    page_ = page;
    if (old)
        old->deleteLater();

    refreshFooter();
    // The page is made after the footer: Tab reads it first, then the footer's buttons.
    Design::tabInLayoutOrder(this);
    if (animated) {
        page->show();
        page->layout()->activate();
        if (QWidget* picture =
                leaveAsPicture(oldPage, scroll_->viewport(), oldPageAt, {motion, 0, 1, 0, {}, {}, 1, 1}))
            picture->lower();
        if (pageChanges)
            playTransition(page,
                           MotionTransition{QPointF(24, 0)}.insertion(QSizeF(page->size()), motion, reduce));
        if (markChanges)
            playReplacement(statusMark(page), oldMark, ReplaceEffect::plain, reduce);
        if (wordChanges)
            playCrossFade(page->findChild<QWidget*>("statusWord"), oldWord, Motion::state, reduce);
    }
    for (const QPointer<QWidget>& mark : std::as_const(celebrating_))
        playTransition(mark, celebration(true, reduce));

    if (!focused.isEmpty())
        if (auto* again = findChild<QWidget*>(focused); again && again->isVisibleTo(this))
            again->setFocus(Qt::OtherFocusReason);
    if (shownPage_ != -1 && shownPage_ != state.page())
        title_->setFocus(Qt::OtherFocusReason);
    shownPage_ = state.page();
    rebuilding_ = false;
    Design::refresh(this);
}

void SetupWindow::buildPage(QVBoxLayout* content) {
    switch (controller_.state().page()) {
    case 0:
        buildWelcome(content);
        return;
    case 1:
        buildMicrophone(content);
        return;
    case 2:
        buildCallAudio(content);
        return;
    default:
        buildReady(content);
    }
}

void SetupWindow::buildWelcome(QVBoxLayout* content) {
    content->addWidget(
        text(L10n::filled("When a call starts in %@, Corvane asks whether to take notes. It records "
                          "both sides, transcribes on this Mac and writes a summary with decisions "
                          "and action items.",
                          {controller_.appNames()}),
             TextRole::body));
    if (!demo_ && parts_.makeDemo)
        demo_ = parts_.makeDemo();
    if (demo_) {
        content->addWidget(demo_);
        demo_->show();
    }
    content->addWidget(
        text(L10n::filled("Audio and transcripts stay in %@. Only transcript text is sent to your "
                          "selected summary service.",
                          {parts_.home}),
             TextRole::footnote, true));
}

void SetupWindow::buildMicrophone(QVBoxLayout* content) {
    content->addWidget(
        text(L10n::text("It records your side of the call so the transcript can tell your words apart "
                        "from everyone else's. macOS will ask you now."),
             TextRole::body));
    content->addWidget(statusRow(controller_.microphoneRow()));
    if (controller_.showsMicrophoneHelp()) {
        content->addWidget(
            text(L10n::text("Without the microphone Corvane can still record the call audio, but "
                            "your side will be missing."),
                 TextRole::body));
        auto* open = bordered(QStringLiteral("Open Microphone Settings…"), this,
                              [this] { controller_.open(SettingsPane::microphone); });
        open->setObjectName(QStringLiteral("openMicrophoneSettings"));
        content->addWidget(buttonRow({open}));
    }
}

void SetupWindow::buildCallAudio(QVBoxLayout* content) {
    content->addWidget(
        text(L10n::text("It records what the other people say, straight from the call app. macOS "
                        "calls this Screen & System Audio Recording. Corvane asks only for the audio "
                        "part and never sees your screen. You'll hear a short tone."),
             TextRole::body));
    content->addWidget(statusRow(controller_.callAudioRow()));
    const auto guidance = controller_.callAudioGuidance();
    if (guidance.text)
        content->addWidget(text(*guidance.text, TextRole::meta, false, guidance.textSelectable));
    if (guidance.opensSystemAudioSettings) {
        auto* open = link(QStringLiteral("Open System Audio Settings…"), this,
                          [this] { controller_.open(SettingsPane::audioCapture); });
        open->setObjectName(QStringLiteral("openSystemAudioSettings"));
        content->addWidget(buttonRow({open}));
    }
    if (guidance.continuesWithoutVerification) {
        auto* skip = link(QStringLiteral("Continue Without Verification"), this,
                          [this] { controller_.continueWithoutVerification(); });
        skip->setObjectName(QStringLiteral("continueWithoutVerification"));
        content->addWidget(buttonRow({skip}));
    }
}

void SetupWindow::buildReady(QVBoxLayout* content) {
    content->addWidget(
        text(L10n::text("You'll get a prompt when a huddle starts. Try the microphone and the call "
                        "audio now to see both tracks working."),
             TextRole::body));
    buildTrackTest(content);
    buildNotifications(content);
    for (QWidget* row : {loginItemRow_.data(), prerequisiteRows_.data()})
        if (row) {
            content->addWidget(row);
            row->show();
        }
    if (controller_.showsSummaryAccountChoice()) {
        auto* key = bordered(QStringLiteral("Use an API Key…"), this, [this] { controller_.useAnApiKey(); });
        key->setObjectName(QStringLiteral("useAnApiKey"));
        auto* skip =
            bordered(QStringLiteral("Skip Summaries"), this, [this] { controller_.skipSummaries(); });
        skip->setObjectName(QStringLiteral("skipSummaries"));
        content->addWidget(buttonRow({key, skip}));
        if (const auto& error = controller_.skipSummariesError())
            content->addWidget(text(*error, TextRole::meta, false, true));
    }
    if (controller_.showsPrerequisitesMissing())
        content->addWidget(
            text(L10n::text("Calls can be recorded now. Transcription waits for setup; summaries "
                            "wait for your chosen account."),
                 TextRole::secondaryLine, true));
}

void SetupWindow::buildTrackTest(QVBoxLayout* content) {
    using Kind = SetupWindowController::TrackTestBlock::Kind;
    const auto block = controller_.trackTestBlock();
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("trackTest"));
    auto* stack = new QVBoxLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(block.kind == Kind::running ? 12 : 8);
    switch (block.kind) {
    case Kind::afterYourCall:
        stack->addWidget(text(block.lines.value(0), TextRole::meta, true));
        break;
    case Kind::running: {
        stack->addWidget(text(block.lines.value(0), TextRole::secondaryLine));
        const QString computer = L10n::text("Mac");
        stack->addWidget(new LevelMeter(parts_.meter, LevelMeterModel::Form::wide, computer, computer));
        break;
    }
    case Kind::success: {
        auto* row = new SetupRow;
        row->setObjectName(QStringLiteral("trackTestSuccess"));
        Design::setAccessible(row, QAccessible::StaticText, block.lines.value(0));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        for (int track = 0; track < 2; ++track) {
            SymbolImage* mark = symbolImage("checkmark.circle.fill", Symbol::Tone::secondary);
            mark->setObjectName(QStringLiteral("trackCheck"));
            line->addWidget(mark);
            // The check marks celebrate the first time the success shows.
            if (!controller_.state().trackTestCelebrated())
                celebrating_.append(mark);
        }
        line->addWidget(new RowPart(block.lines.value(0)));
        line->addStretch(1);
        stack->addWidget(row);
        if (!controller_.state().trackTestCelebrated())
            QTimer::singleShot(0, this, [this] { controller_.trackTestSuccessShown(); });
        break;
    }
    case Kind::start:
    case Kind::verdict:
    case Kind::failure:
        for (const QString& line : block.lines)
            stack->addWidget(text(line, TextRole::meta, false, block.linesSelectable));
        break;
    }
    QList<QAbstractButton*> buttons;
    for (const QString& key : block.buttons) {
        auto* button = bordered(key, this, [this, key] { controller_.press(key); });
        button->setObjectName(QStringLiteral("trackTest:") + key);
        buttons.append(button);
    }
    if (!buttons.isEmpty())
        stack->addWidget(buttonRow(buttons));
    content->addWidget(area);
}

void SetupWindow::buildNotifications(QVBoxLayout* content) {
    auto* row = new SetupRow;
    row->setObjectName(QStringLiteral("notificationsRow"));
    const QString label = controller_.notificationsLabel();
    Design::setAccessible(row, QAccessible::Grouping, label);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 12, 0, 12);
    line->addWidget(symbolImage("bell", Symbol::Tone::inherited));
    line->addWidget(text(label, TextRole::body), 1);
    switch (controller_.state().notifications()) {
    case NotificationRowStatus::checking:
        line->addWidget(spinner());
        break;
    case NotificationRowStatus::canAsk: {
        auto* allow = bordered(QStringLiteral("Allow Notifications…"), this,
                               [this] { controller_.allowNotifications(); });
        allow->setObjectName(QStringLiteral("allowNotifications"));
        line->addWidget(allow);
        break;
    }
    case NotificationRowStatus::on:
        line->addWidget(symbolImage("checkmark.circle.fill", Symbol::Tone::secondary));
        line->addWidget(text(L10n::text("On"), TextRole::body, true));
        break;
    case NotificationRowStatus::off: {
        line->addWidget(text(L10n::text("Off"), TextRole::body, true));
        auto* open = link(QStringLiteral("Open Notification Settings…"), this,
                          [this] { controller_.open(SettingsPane::notifications); });
        open->setObjectName(QStringLiteral("openNotificationSettings"));
        line->addWidget(open);
        break;
    }
    }
    content->addWidget(row);
}

} // namespace corvane

#include "SetupWindow.moc"
