#include "UI/Detail/TranscriptDocument.h"

#include "Support/Desktop/Pasteboard.h"
#include "Support/Foundation/Durations.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"
#include "Support/QA/QAMode.h"
#include "UI/Calls/CachedScrollBar.h"
#include "UI/Design/DesignFont.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/FocusRing.h"
#include "UI/Design/Palette.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/ReadingColumn.h"
#include "UI/Detail/TranscriptAccessible.h"
#include "UI/Detail/TranscriptGutterView.h"
#include "UI/Detail/TranscriptLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

QString shortest(double value) {
    return QString::number(value, 'g', 12);
}

QString describe(const QRectF& r) {
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(shortest(r.x()), shortest(r.y()), shortest(r.width()), shortest(r.height()));
}

} // namespace

TranscriptDocument::TranscriptDocument(QWidget* parent) : QTextEdit(parent) {
    TranscriptAccessible::install();
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    // A word wider than the column breaks rather than running out of it.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Following the playback scrolls it every few turns: only the slider is drawn anew.
    setVerticalScrollBar(new CachedScrollBar(Qt::Vertical, this));
    setAccessibleName(L10n::text("Transcript"));
    viewport()->setMouseTracking(true);
    document()->setDocumentMargin(0);
    gutterView_ = new TranscriptGutterView(this);

    // User scrolling, never the follow animation's setValue.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderNoAction)
            emit userScrolled();
    });
    connect(verticalScrollBar(), &QScrollBar::sliderPressed, this, &TranscriptDocument::userScrolled);
    connect(&controller_, &TranscriptDocumentController::hoverChanged, this,
            [this](std::optional<int> previous, std::optional<int> now) {
                gutterView_->updateTurn(previous);
                gutterView_->updateTurn(now);
            });
}

TranscriptDocument::~TranscriptDocument() = default;

void TranscriptDocument::configure(const CallTranscript& transcript, const std::optional<QString>& disclosure,
                                   TextScale scale) {
    if (!controller_.configure(transcript, disclosure, int(scale.level())))
        return;
    wantedDisclosure_ = disclosure;
    wantedScale_ = scale;
    outdate();
}

void TranscriptDocument::outdate() {
    stale_ = true;
    job_.reset(); // made for what is no longer wanted
}

TranscriptBuilder::Request TranscriptDocument::request() const {
    return {*controller_.transcript(), wantedDisclosure_, wantedScale_,
            TranscriptLayout::Fonts::of(wantedScale_), palette()};
}

void TranscriptDocument::prepare() {
    if (isBuilt() || job_ || !controller_.transcript())
        return;
    if (!builder_)
        return install(TranscriptBuilder::build(request()));
    job_ = builder_->start(request(), [self = QPointer(this)](TranscriptBuilder::Built built) {
        if (!self)
            return;
        if (built.whole())
            self->job_.reset();
        self->install(std::move(built));
    });
}

void TranscriptDocument::ensureBuilt() {
    if (isBuilt() || !controller_.transcript())
        return;
    if (job_) {
        auto built = job_->wait();
        job_.reset();
        if (built)
            return install(std::move(*built));
    }
    install(TranscriptBuilder::build(request()));
}

void TranscriptDocument::install(TranscriptBuilder::Built built) {
    // A text already on screen keeps its reader's place through a new size or a new text.
    const bool keepPlace = hasText_;
    const int anchor = textCursor().anchor(), position = textCursor().position();
    const int scrolled = verticalScrollBar()->value();
    // The reading place is the text at the top of the view, which stays there when the lines
    // are laid out anew at another size.
    int topCharacter = 0, topOffset = 0;
    if (keepPlace) {
        topCharacter = cursorForPosition(QPoint(0, 0)).position();
        topOffset = cursorRect(cursorForPosition(QPoint(0, 0))).top();
    }
    const TextScale shownScale = scale_;
    const TranscriptLayout& layout = built.layout;
    scale_ = layout.scale;
    gutter_ = layout.gutterWidth;
    // A long call's opening turns show while the whole text is made.
    stale_ = !built.whole();
    hasText_ = true;

    QTextDocument* next = built.document.release();
    next->setParent(this);
    next->setPageSize(QSizeF(0, 0)); // laid out once, by the view taking it
    next->setDefaultFont(font());
    next->documentLayout()->setPaintDevice(viewport());
    fitColumn(*next);
    QTextDocument* previous = document();
    const bool ours = previous->parent() == this;
    // Nothing may point into the old text once it goes.
    matches_.clear();
    currentMatch_ = -1;
    setExtraSelections({});
    // Lays out the lines in view; Qt lays out the rest in steps, as it does for any long text.
    setDocument(next);
    if (ours)
        delete previous;
    shapedTurns_.clear(); // the blocks are new
    hidden_.clear();
    for (qsizetype i = 0; i < built.turns; ++i)
        if (!layout.paragraphs[i].hidden.isEmpty())
            hidden_.insert(int(i), layout.paragraphs[i].hidden);

    QTextCursor cursor(document());
    if (keepPlace) {
        cursor.setPosition(std::min(anchor, document()->characterCount() - 1));
        cursor.setPosition(std::min(position, document()->characterCount() - 1), QTextCursor::KeepAnchor);
    }
    setTextCursor(cursor);
    QList<TranscriptDocumentController::Range> ranges;
    ranges.reserve(built.turns);
    for (const auto& r : layout.ranges.first(built.turns))
        ranges.append({r.position, r.length});
    controller_.setLayout(std::move(ranges), layout.namedTurns.first(built.turns));
    layoutColumn();
    refreshSelections();
    if (!keepPlace) {
        verticalScrollBar()->setValue(0);
    } else if (shownScale == scale_) {
        verticalScrollBar()->setValue(scrolled);
    } else {
        QTextCursor top(document());
        top.setPosition(std::clamp(topCharacter, 0, document()->characterCount() - 1));
        verticalScrollBar()->setValue(verticalScrollBar()->value() + cursorRect(top).top() - topOffset);
    }
    gutterView_->update();
    viewport()->update();
    emit textRebuilt();
}

bool TranscriptDocument::fitColumn(QTextDocument& document) {
    const double k = scale_.factor();
    const double width = this->width();
    const double leading = ReadingColumn{width, scale_}.textLeading(gutter_ / k);
    const double inset = std::max(0.0, leading - gutter_);
    const double vertical = 32 * k;
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    if (frame.leftMargin() == inset && frame.topMargin() == vertical && frame.bottomMargin() == vertical)
        return false;
    frame.setLeftMargin(inset);
    frame.setRightMargin(0);
    frame.setTopMargin(vertical);
    frame.setBottomMargin(vertical);
    // Without a page the new insets lay nothing out; the wrap width set next lays the text out once,
    // in steps, where a laid-out frame would be laid out again whole at once.
    document.setPageSize(QSizeF(0, 0));
    document.rootFrame()->setFrameFormat(frame);
    return true;
}

void TranscriptDocument::layoutColumn() {
    const double k = scale_.factor();
    const double width = this->width();
    const double column = std::clamp(width - 64 - gutter_, 180.0, 520 * k);
    const bool insets = fitColumn(*document());
    const double inset = horizontalInset();
    const int wrap = int(std::ceil(inset + gutter_ + column));
    if (insets || lineWrapColumnOrWidth() != wrap)
        setLineWrapColumnOrWidth(wrap);
    const QRect strip(0, 0, int(std::ceil(inset + gutter_)), viewport()->height());
    if (gutterView_->geometry() != strip)
        gutterView_->setGeometry(strip);
    emit laidOut();
}

double TranscriptDocument::horizontalInset() const {
    return document()->rootFrame()->frameFormat().leftMargin();
}

QRectF TranscriptDocument::blockRect(int turn) const {
    const auto& ranges = controller_.ranges();
    if (turn < 0 || turn >= ranges.size())
        return {};
    return document()->documentLayout()->blockBoundingRect(document()->findBlock(ranges[turn].position));
}

std::optional<QRectF> TranscriptDocument::textBounds(int turn) const {
    const auto& ranges = controller_.ranges();
    if (turn < 0 || turn >= ranges.size())
        return std::nullopt;
    const QTextBlock block = document()->findBlock(ranges[turn].position);
    document()->documentLayout()->blockBoundingRect(block); // lays the block out
    const QTextLayout* lines = block.layout();
    if (!lines || lines->lineCount() == 0)
        return std::nullopt;
    QRectF bounds;
    for (int i = 0; i < lines->lineCount(); ++i)
        bounds |= lines->lineAt(i).rect();
    bounds.translate(lines->position() -
                     QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    return bounds.isEmpty() ? std::nullopt : std::optional(bounds);
}

std::optional<int> TranscriptDocument::turnAt(const QPoint& viewportPoint) const {
    const double x = viewportPoint.x() + horizontalScrollBar()->value() - horizontalInset();
    if (x < 0 || x > lineWrapColumnOrWidth() - horizontalInset())
        return std::nullopt;
    const QPointF point(viewportPoint.x() + horizontalScrollBar()->value(),
                        viewportPoint.y() + verticalScrollBar()->value());
    const int position = document()->documentLayout()->hitTest(point, Qt::FuzzyHit);
    if (position < 0)
        return std::nullopt;
    const QTextBlock block = document()->findBlock(position);
    if (!document()->documentLayout()->blockBoundingRect(block).contains(point))
        return std::nullopt;
    const auto turn = controller_.turnAt(block.position());
    // The block's own index must agree, or the document and the turns have come apart.
    if (!turn || block.userState() != *turn)
        return std::nullopt;
    return turn;
}

std::optional<QRectF> TranscriptDocument::playheadBar(int turn) const {
    const auto bounds = textBounds(turn);
    if (!bounds)
        return std::nullopt;
    const double k = scale_.factor();
    return QRectF(horizontalInset() + gutter_ - 8, bounds->top(), 3, std::max(bounds->height(), 18 * k));
}

std::optional<TranscriptDocument::Timestamp> TranscriptDocument::timestamp(int turn) const {
    const auto start = controller_.startOf(turn);
    if (!start)
        return std::nullopt;
    const QTextBlock block = document()->findBlock(controller_.ranges()[turn].position);
    document()->documentLayout()->blockBoundingRect(block);
    const QTextLayout* lines = block.layout();
    if (!lines || lines->lineCount() == 0)
        return std::nullopt;
    const double k = scale_.factor();
    const double top = lines->position().y() - verticalScrollBar()->value();
    const auto baselineOf = [&](int i) { return top + lines->lineAt(i).y() + lines->lineAt(i).ascent(); };
    double baseline = baselineOf(0);
    if (controller_.isNamed(turn))
        baseline = lines->lineCount() > 1 ? baselineOf(1) : baseline + 15 * k + 3 * k;
    Timestamp stamp;
    stamp.text = Durations::clock(*start);
    stamp.font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    stamp.font.setPixelSize(std::max(1, int(std::lround(11 * k))));
    const double width = QFontMetricsF(stamp.font).horizontalAdvance(stamp.text);
    stamp.origin = QPointF(horizontalInset() + gutter_ - 16 * k - width, baseline);
    return stamp;
}

QRect TranscriptDocument::band(std::optional<int> turn) const {
    if (!controller_.isTurn(turn))
        return {};
    const QRectF r = blockRect(*turn);
    const double k = scale_.factor();
    const int top = int(std::floor(r.top())) - verticalScrollBar()->value();
    return QRect(0, top, viewport()->width(), int(std::ceil(r.height() + 15 * k + 3 * k)) + 1);
}

double TranscriptDocument::tintAlpha() const {
    return TranscriptDocumentController::tintAlpha(Design::Palette::isDark(palette()),
                                                   DisplayOptions::current().increasesContrast);
}

std::optional<QColor> TranscriptDocument::tint() const {
    if (!controller_.isTurn(controller_.playhead()))
        return std::nullopt;
    QColor colour = palette().color(QPalette::Highlight);
    colour.setAlphaF(float(tintAlpha()));
    return colour;
}

QList<QRectF> TranscriptDocument::tintRects(int turn) const {
    QList<QRectF> rects;
    const auto& ranges = controller_.ranges();
    if (turn < 0 || turn >= ranges.size())
        return rects;
    const QTextBlock block = document()->findBlock(ranges[turn].position);
    document()->documentLayout()->blockBoundingRect(block); // lays the block out
    const QTextLayout* lines = block.layout();
    if (!lines)
        return rects;
    const QPointF origin =
        lines->position() - QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    for (int i = 0; i < lines->lineCount(); ++i) {
        QRectF line = lines->lineAt(i).naturalTextRect().translated(origin);
        line.setBottom(std::ceil(line.bottom()));
        rects.append(line);
    }
    return rects;
}

QRect TranscriptDocument::playheadRect(std::optional<int> turn) const {
    if (!controller_.isTurn(turn))
        return {};
    QRectF area;
    for (const QRectF& line : tintRects(*turn))
        area |= line;
    if (auto bar = playheadBar(*turn))
        area |= *bar;
    return area.toAlignedRect().adjusted(-1, -1, 1, 1);
}

void TranscriptDocument::refreshSelections() {
    QList<ExtraSelection> selections;
    for (int i = 0; i < matches_.size(); ++i) {
        ExtraSelection match;
        match.cursor = matches_[i];
        QColor colour(255, 196, 0);
        colour.setAlphaF(i == currentMatch_ ? 0.75f : 0.35f);
        match.format.setBackground(colour);
        selections.append(match);
    }
    setExtraSelections(selections);
}

void TranscriptDocument::paintEvent(QPaintEvent* event) {
    // The tint goes under the text, painted here rather than as a selection: Qt draws every line
    // of a selection twice under a path clip, which made a turn change cost a full repaint. Its
    // strength is read at each paint, so a change of the display options re-tints at once.
    paintedTint_ = tint();
    if (paintedTint_) {
        QPainter painter(viewport());
        painter.setClipRegion(event->region());
        for (const QRectF& line : tintRects(*controller_.playhead()))
            painter.fillRect(line, *paintedTint_);
    }
    QTextEdit::paintEvent(event);
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        QPainter painter(viewport());
        Design::paintFocusRing(painter, QRectF(viewport()->rect()), 3, palette(), this);
    }
}

void TranscriptDocument::setFindMatches(const QList<QTextCursor>& matches, int current) {
    matches_ = matches;
    currentMatch_ = current;
    refreshSelections();
}

void TranscriptDocument::setAudioAvailable(bool available) {
    if (auto old = controller_.setAudioAvailable(available)) {
        viewport()->update(band(old));
        gutterView_->updateTurn(old);
    }
}

void TranscriptDocument::updatePlayhead(double seconds, bool follow) {
    // The opening of a long call may not hold the turn: the playhead waits for the whole text.
    if (!isBuilt())
        return;
    const auto step = controller_.updatePlayhead(seconds, follow);
    if (!step)
        return;
    if (step->moved) {
        keepShaped(step->turn);
        // Only the two turns' lines and bars; the gutter above them is painted with them.
        viewport()->update(playheadRect(step->previous));
        viewport()->update(playheadRect(step->turn));
    }
    if (step->scroll)
        followTurn(step->turn, step->animated);
}

void TranscriptDocument::keepShaped(int turn) {
    // Each turn change repaints the turn left and the turn reached, which then becomes the one
    // left: their lines keep their shaped glyphs instead of being shaped at every paint.
    const auto& ranges = controller_.ranges();
    QList<int> keep;
    for (int t : {turn - 1, turn, turn + 1})
        if (t >= 0 && t < ranges.size())
            keep.append(t);
    for (int t : std::as_const(shapedTurns_))
        if (!keep.contains(t) && t < ranges.size())
            document()->findBlock(ranges[t].position).layout()->setCacheEnabled(false);
    for (int t : keep)
        document()->findBlock(ranges[t].position).layout()->setCacheEnabled(true);
    shapedTurns_ = keep;
}

void TranscriptDocument::followTurn(int turn, bool animated) {
    auto bounds = textBounds(turn);
    if (!bounds)
        return;
    // Qt lays large documents out in steps; the target must see the whole height.
    document()->documentLayout()->blockBoundingRect(document()->lastBlock());
    const QRectF turnRect = bounds->translated(0, verticalScrollBar()->value());
    const QRectF visible(0, verticalScrollBar()->value(), viewport()->width(), viewport()->height());
    const double documentHeight = document()->size().height();
    const auto target = TranscriptDocumentController::followTarget(turnRect, visible, documentHeight);
    if (!target)
        return;
    if (QAMode::isActive())
        Log::info(
            QStringLiteral("transcript follow: turn %1 rect=%2 visible=%3 target=%4 document=%5")
                .arg(turn)
                .arg(describe(turnRect), describe(visible), shortest(*target), shortest(documentHeight)));
    const auto landed = [this, turn, documentHeight] {
        if (!QAMode::isActive())
            return;
        const auto now = textBounds(turn);
        Log::info(
            QStringLiteral("transcript follow: landed at %1 turn %2 rect=%3 document=%4")
                .arg(verticalScrollBar()->value())
                .arg(turn)
                .arg(now ? describe(now->translated(0, verticalScrollBar()->value())) : QStringLiteral("nil"),
                     shortest(documentHeight)));
    };
    if (follow_)
        follow_->stop();
    const int value = int(std::lround(*target));
    if (!animated || DisplayOptions::current().reducesMotion) {
        verticalScrollBar()->setValue(value);
        landed();
        return;
    }
    auto* animation = new QPropertyAnimation(verticalScrollBar(), "value", this);
    animation->setDuration(250);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(value);
    connect(animation, &QPropertyAnimation::finished, this, landed);
    follow_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TranscriptDocument::setForcedHover(std::optional<int> turn) {
    controller_.setForcedHover(turn);
}

void TranscriptDocument::resizeEvent(QResizeEvent* event) {
    layoutColumn();
    QTextEdit::resizeEvent(event);
    layoutColumn();
}

void TranscriptDocument::pressed(QMouseEvent* event) {
    const auto outcome =
        controller_.press({qint64(event->timestamp()), event->position(), !textCursor().hasSelection(),
                           turnAt(event->position().toPoint())},
                          QApplication::doubleClickInterval());
    if (outcome.restore && restore)
        restore(outcome.restore->time, outcome.restore->following);
}

void TranscriptDocument::mousePressEvent(QMouseEvent* event) {
    // While Qt still lays the text out in steps, a press between two turns would land at the
    // text's end: the rest is laid out first.
    document()->documentLayout()->documentSize();
    if (event->button() == Qt::LeftButton)
        pressed(event);
    QTextEdit::mousePressEvent(event);
}

void TranscriptDocument::mouseDoubleClickEvent(QMouseEvent* event) {
    document()->documentLayout()->documentSize();
    if (event->button() == Qt::LeftButton)
        pressed(event);
    QTextEdit::mouseDoubleClickEvent(event);
}

void TranscriptDocument::mouseReleaseEvent(QMouseEvent* event) {
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    if (auto start = controller_.release(event->position(), !textCursor().hasSelection()); start && seek)
        seek(*start);
}

void TranscriptDocument::mouseMoveEvent(QMouseEvent* event) {
    QTextEdit::mouseMoveEvent(event);
    controller_.pointerMoved(turnAt(event->position().toPoint()));
}

void TranscriptDocument::leaveEvent(QEvent* event) {
    controller_.pointerLeft();
    QTextEdit::leaveEvent(event);
}

void TranscriptDocument::wheelEvent(QWheelEvent* event) {
    emit userScrolled();
    QTextEdit::wheelEvent(event);
}

void TranscriptDocument::keyPressEvent(QKeyEvent* event) {
    using C = TranscriptDocumentController;
    if (C::togglesPlayback(event->text(), event->modifiers(), event->nativeModifiers())) {
        if (togglePlayback)
            togglePlayback();
        return;
    }
    if (C::showsShortcuts(event->text(), event->modifiers(), event->nativeModifiers())) {
        if (showShortcuts)
            showShortcuts();
        return;
    }
    if (event->modifiers() == Qt::AltModifier &&
        (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
        moveToSpeaker(event->key() == Qt::Key_Down ? C::Direction::next : C::Direction::previous);
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void TranscriptDocument::moveToSpeaker(TranscriptDocumentController::Direction direction) {
    const auto turn =
        controller_.speakerTurn(direction, textCursor().hasSelection() || textCursor().position() > 0
                                               ? std::optional<int>(textCursor().selectionStart())
                                               : std::nullopt);
    if (!turn)
        return;
    const auto& range = controller_.ranges()[*turn];
    QTextCursor cursor(document());
    cursor.setPosition(range.position);
    cursor.setPosition(range.position + range.length - 1, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
    emit speakerAnnounced(controller_.speakerOf(*turn));
}

QMenu* TranscriptDocument::buildContextMenu(const QPoint& viewportPoint) {
    controller_.setContextTurn(turnAt(viewportPoint));
    const QPoint documentPoint =
        viewportPoint + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QMenu* menu = createStandardContextMenu(documentPoint);
    if (!menu)
        menu = new QMenu(this);
    QList<QAction*> rest = menu->actions();
    QAction* copy = nullptr;
    for (auto* action : rest)
        if (action->objectName() == QStringLiteral("edit-copy")) {
            copy = action;
            break;
        }
    rest.removeOne(copy);
    if (!copy) {
        copy = new QAction(L10n::text("Copy"), menu);
        connect(copy, &QAction::triggered, this, &QTextEdit::copy);
        copy->setEnabled(textCursor().hasSelection());
    }
    auto* playHere = new QAction(L10n::text("Play from Here"), menu);
    playHere->setEnabled(controller_.canPlayFromHere());
    connect(playHere, &QAction::triggered, this, &TranscriptDocument::playFromHere);
    auto* copyWith = new QAction(L10n::text("Copy with Speaker and Time"), menu);
    copyWith->setEnabled(controller_.canCopyWithSpeakerAndTime(!textCursor().hasSelection()));
    connect(copyWith, &QAction::triggered, this, &TranscriptDocument::copyWithSpeakerAndTime);
    auto* separator = new QAction(menu);
    separator->setSeparator(true);
    QList<QAction*> all{playHere, copy, copyWith, separator};
    all.append(rest);
    for (auto* action : menu->actions())
        menu->removeAction(action);
    menu->addActions(TranscriptDocumentController::collapseSeparators(all));
    return menu;
}

void TranscriptDocument::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = buildContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TranscriptDocument::playFromHere() {
    if (auto start = controller_.playFromHere(); start && seek)
        seek(*start);
}

void TranscriptDocument::playFromSelection() {
    ensureBuilt();
    if (auto start = controller_.playFromSelection(textCursor().selectionStart()); start && seek)
        seek(*start);
}

void TranscriptDocument::copyWithSpeakerAndTime() {
    const auto cursor = textCursor();
    const auto text = controller_.copyText(cursor.selectionStart(), cursor.selectionEnd());
    if (!text)
        return;
    Pasteboard::copy(*text, QStringLiteral("the transcript"));
    if (copied)
        copied();
}

void TranscriptDocument::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    // Label colours and the tint's strength follow the palette: a text made is made again.
    if (event->type() == QEvent::PaletteChange && hasText_) {
        outdate();
        if (!isHidden())
            prepare();
    }
}

QList<QTextCursor> TranscriptDocument::hiddenMatches(const QString& query) const {
    QList<QTextCursor> found;
    if (query.isEmpty())
        return found;
    const auto& ranges = controller_.ranges();
    for (auto it = hidden_.begin(); it != hidden_.end(); ++it) {
        if (it.key() >= ranges.size())
            continue;
        // The turn's text ends with the "…" and its block separator.
        const int ellipsis = ranges[it.key()].position + ranges[it.key()].length - 2;
        for (qsizetype at = it->indexOf(query, 0, Qt::CaseInsensitive); at >= 0;
             at = it->indexOf(query, at + query.size(), Qt::CaseInsensitive)) {
            QTextCursor cursor(document());
            cursor.setPosition(ellipsis);
            cursor.setPosition(ellipsis + 1, QTextCursor::KeepAnchor);
            found.append(cursor);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const QTextCursor& a, const QTextCursor& b) { return a.position() < b.position(); });
    return found;
}

QMimeData* TranscriptDocument::createMimeDataFromSelection() const {
    const QTextCursor selection = textCursor();
    const auto& ranges = controller_.ranges();
    bool reachesCut = false;
    for (auto it = hidden_.begin(); it != hidden_.end() && !reachesCut; ++it)
        if (it.key() < ranges.size()) {
            const int ellipsis = ranges[it.key()].position + ranges[it.key()].length - 2;
            reachesCut = selection.selectionStart() <= ellipsis && ellipsis < selection.selectionEnd();
        }
    if (!reachesCut)
        return QTextEdit::createMimeDataFromSelection();
    // Block by block, as the plain copy gives it, each cut "…" standing for the rest of its turn.
    QStringList blocks;
    for (QTextBlock block = document()->findBlock(selection.selectionStart());
         block.isValid() && block.position() < selection.selectionEnd(); block = block.next()) {
        const int from = std::max(selection.selectionStart(), block.position());
        const int to = std::min(selection.selectionEnd(), block.position() + block.length() - 1);
        QString part = block.text().mid(from - block.position(), to - from);
        const int turn = block.userState();
        if (hidden_.contains(turn) && to == block.position() + block.length() - 1 &&
            part.endsWith(QChar(0x2026)))
            part = part.chopped(1) + hidden_.value(turn);
        blocks.append(part.replace(QChar::LineSeparator, u'\n'));
    }
    auto* mime = new QMimeData;
    mime->setText(blocks.join(u'\n'));
    return mime;
}

bool TranscriptDocument::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QTextCursor cursor = cursorForPosition(help->pos());
        cursor.movePosition(QTextCursor::NextCharacter);
        const QString tip = cursor.charFormat().toolTip();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), Design::plainToolTip(tip), viewport());
        return true;
    }
    if (event->type() == QEvent::Leave)
        controller_.pointerLeft();
    return QTextEdit::viewportEvent(event);
}

void TranscriptDocument::scrollContentsBy(int dx, int dy) {
    QTextEdit::scrollContentsBy(dx, dy);
    gutterView_->update();
    if (!controller_.forcedHover() && controller_.pointerInside())
        controller_.pointerMoved(turnAt(viewport()->mapFromGlobal(QCursor::pos())));
}

} // namespace corvane
