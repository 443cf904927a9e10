#include "UI/Detail/SummaryView.h"

#include "Support/Foundation/L10n.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/Foreground.h"
#include "UI/Design/ReadingColumn.h"
#include "UI/Design/RowOrColumnLayout.h"
#include "UI/Design/ShapeAwareButton.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Design/TextRole.h"
#include "UI/Design/WrappingLabel.h"
#include "UI/Panels/MotionTransitions.h"
#include "UI/ViewModels/Detail/SummaryContent.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

namespace {

using Section = SummaryContent::Section;

int px(double value) {
    return int(std::lround(value));
}

// The view is built for the scale of its inputs, so its texts take their role's font at that
// scale, not at the scale of a root it may not sit under (the spacings use the same factor).
// The summary's texts are the service's, shown as they are: a very long one is cut on screen,
// while Copy and the summary's file keep it whole.
constexpr qsizetype shownLimit = 20000;

QLabel* text(const QString& content, TextRole role, TextScale scale, QWidget* parent, bool heading = false) {
    auto* label = new Design::WrappingLabel({}, parent, shownLimit);
    // The role goes first: setting the text may already make the label's accessible interface.
    if (heading)
        Design::setAccessible(label, QAccessible::Heading, content);
    label->setText(content);
    label->setSelectable(true);
    label->setFont(role.font(scale));
    return label;
}

} // namespace

SummaryView::SummaryView(const Inputs& inputs, QWidget* parent) : QWidget(parent), inputs_(inputs) {
    rebuild();
}

void SummaryView::update(const Inputs& inputs) {
    inputs_ = inputs;
    rebuild();
}

void SummaryView::setSectionsVisible(bool visible) {
    if (visible == inputs_.sectionsVisible)
        return;
    inputs_.sectionsVisible = visible;
    const bool reduce = DisplayOptions::current().reducesMotion;
    for (const auto& [part, position] : parts_)
        playTransition(part, sectionArrival(position, visible, reduce));
}

void SummaryView::rebuild() {
    delete column_;
    parts_.clear();
    // Waiting sections stand transparent, 8 below their place (in it under reduced motion).
    const TransitionLook waiting = endLook(sectionArrival(0, false, DisplayOptions::current().reducesMotion));
    const double k = inputs_.scale.factor();
    const auto& summary = inputs_.summary;
    auto* block = new QWidget(this);
    stack_ = new QVBoxLayout(block);
    stack_->setContentsMargins(0, px(32 * k), 0, px(40 * k));
    stack_->setSpacing(0);

    // Every part but the bullet rows starts at the text's edge, the gutter's width in.
    auto place = [&](QWidget* part, Section section, double above, bool indent = true) {
        stack_->addSpacing(px(above * k));
        stack_->addWidget(part);
        if (indent)
            part->setContentsMargins(px(40 * k), 0, 0, 0);
        if (!inputs_.sectionsVisible)
            MotionEffect::of(part)->setLook(MotionEffect::Layer::transition, waiting);
        parts_.append({part, SummaryContent::arrivalPosition(section)});
    };
    auto heading = [&](const char* title, QWidget* parent) {
        auto* label = text(L10n::text(title), TextRole::readingHeader, inputs_.scale, parent, true);
        label->setContentsMargins(px(40 * k), 0, 0, 0);
        return label;
    };
    auto bullets = [&](QVBoxLayout* into, const QStringList& items, const QString& symbol, SymbolRole role,
                       Symbol::Tone tone, const QString& prefix, double above, QWidget* parent) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            into->addSpacing(px((i == 0 ? above : 6) * k));
            auto* row = new QWidget(parent);
            auto* line = new QHBoxLayout(row);
            // The bullet hangs in the column's gutter; the text starts where the paragraphs do.
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(px(12 * k));
            auto* mark = new SymbolImage(Symbol{symbol, role, tone}, role, TextWeight::regular, row);
            mark->setBulletedText(TextRole::readingBody);
            auto* markBox = new QWidget(row);
            markBox->setFixedWidth(px(28 * k));
            auto* markLine = new QHBoxLayout(markBox);
            markLine->setContentsMargins(0, 0, 0, 0);
            markLine->addStretch();
            markLine->addWidget(mark, 0, Qt::AlignTop);
            line->addWidget(markBox, 0, Qt::AlignTop);
            auto* item = text(items[i], TextRole::readingBody, inputs_.scale, row);
            const QString id = prefix + u':' + QString::number(i);
            item->setObjectName(id);
            item->setAccessibleName(items[i]);
            item->setAccessibleDescription(id);
            line->addWidget(item, 1);
            into->addWidget(row);
        }
    };

    // Overview.
    auto* overview = new QWidget(block);
    auto* overviewStack = new QVBoxLayout(overview);
    overviewStack->setContentsMargins(0, 0, 0, 0);
    overviewStack->setSpacing(px(12 * k));
    if (inputs_.disclosure)
        overviewStack->addWidget(text(*inputs_.disclosure, TextRole::meta, inputs_.scale, overview));
    for (const auto& paragraph : SummaryContent::paragraphs(summary.overview))
        overviewStack->addWidget(text(paragraph, TextRole::readingLede, inputs_.scale, overview));
    place(overview, Section::overview, 0);

    if (!summary.participants.isEmpty()) {
        auto* line = text(SummaryContent::participantsLine(summary, inputs_.ownerName), TextRole::meta,
                          inputs_.scale, block);
        Design::setForeground(line, HierarchicalStyle::secondary);
        place(line, Section::participants, 12);
    }
    auto section = [&](const char* title, const QStringList& items, const QString& symbol, Section where) {
        auto* part = new QWidget(block);
        auto* partStack = new QVBoxLayout(part);
        partStack->setContentsMargins(0, 0, 0, 0);
        partStack->setSpacing(0);
        partStack->addWidget(heading(title, part));
        bullets(partStack, items, symbol, SymbolRole::bullet, Symbol::Tone::secondary,
                QString::fromUtf8(title), 8, part);
        place(part, where, 24, false);
    };
    if (!summary.decisions.isEmpty())
        section("Decisions", summary.decisions, "checkmark.seal.fill", Section::decisions);
    if (!summary.actionItems.isEmpty() && inputs_.actionItems)
        if (QWidget* checklist = inputs_.actionItems(block))
            place(checklist, Section::actionItems, 24);
    if (!summary.notes.isEmpty()) {
        auto* part = new QWidget(block);
        auto* partStack = new QVBoxLayout(part);
        partStack->setContentsMargins(0, 0, 0, 0);
        partStack->setSpacing(0);
        partStack->addWidget(heading("Notes", part));
        for (qsizetype n = 0; n < summary.notes.size(); ++n) {
            const auto& note = summary.notes[n];
            partStack->addSpacing(px((n == 0 ? 8 : 16) * k));
            auto* topic = text(note.topic, TextRole::topicHeader, inputs_.scale, part, true);
            topic->setContentsMargins(px(40 * k), 0, 0, 0);
            topic->setObjectName(QStringLiteral("topic:") + note.topic);
            partStack->addWidget(topic);
            bullets(partStack, note.points, "circle.fill", SymbolRole::noteBullet, Symbol::Tone::tertiary,
                    QStringLiteral("note:") + note.topic, 6, part);
        }
        place(part, Section::topics, 24, false);
    }
    if (!summary.openQuestions.isEmpty())
        section("Open Questions", summary.openQuestions, "questionmark.circle", Section::openQuestions);

    // Provenance: a row when it fits, else a column.
    auto* footer = new QWidget(block);
    provenance_ = new RowOrColumnLayout(false, footer);
    provenance_->setContentsMargins(0, 0, 0, 0);
    provenance_->setSpacing(px(4 * k));
    auto* note = text(L10n::text("Written by AI from the transcript. Check important details."),
                      TextRole::footnote, inputs_.scale, footer);
    note->setWordWrap(false);
    Design::setForeground(note, HierarchicalStyle::secondary);
    auto* again = new ShapeAwareButton(ShapeAwareButton::Variant::link, L10n::text("Process Again"), footer);
    again->setEnabled(inputs_.canProcess);
    connect(again, &QAbstractButton::clicked, this, [this] {
        if (inputs_.processAgain)
            inputs_.processAgain();
    });
    provenance_->addWidget(note);
    provenance_->addWidget(again);
    place(footer, Section::provenance, 32);
    stack_->addStretch();

    column_ = block;
    block->show();
    placeColumn();
}

void SummaryView::placeColumn() {
    if (!column_)
        return;
    // The block starts the gutter's width before the text, so bullets hang in the gutter.
    const ReadingColumn column{double(width()), inputs_.scale};
    const double k = inputs_.scale.factor();
    const int left = px(column.textLeading(40) - 40 * k);
    const int blockWidth = std::max(1, px(column.textWidth(40) + 40 * k));
    const int height = column_->layout()->heightForWidth(blockWidth);
    column_->setGeometry(left, 0, blockWidth, std::max(height, column_->sizeHint().height()));
    setMinimumHeight(column_->height());
}

void SummaryView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeColumn();
}

bool SummaryView::event(QEvent* event) {
    // A part built again (the checklist at a new text scale) asks for another height.
    if (event->type() == QEvent::LayoutRequest)
        placeColumn();
    return QWidget::event(event);
}

} // namespace corvane
