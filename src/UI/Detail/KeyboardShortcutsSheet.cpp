#include "UI/Detail/KeyboardShortcutsSheet.h"

#include "Support/Foundation/L10n.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/ElidedLabel.h"
#include "UI/Design/Foreground.h"
#include "UI/Design/HeadingLabel.h"
#include "UI/Design/PlainText.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace corvane {

namespace {

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new HeadingLabel(parent);
    Design::setAccessible(label, QAccessible::Heading, text);
    label->setText(text);
    return label;
}

} // namespace

bool KeyboardShortcutsSheet::Row::operator==(const Row& other) const {
    return std::strcmp(action, other.action) == 0 && std::strcmp(keys, other.keys) == 0;
}

bool KeyboardShortcutsSheet::Group::operator==(const Group& other) const {
    return std::strcmp(menu, other.menu) == 0 && rows == other.rows;
}

const QList<KeyboardShortcutsSheet::Group>& KeyboardShortcutsSheet::leftColumn() {
    static const QList<Group> groups{
        {"File", {{"Import Audio…", "⇧⌘I"}, {"Move to Trash", "⌘⌫"}}},
        {"Edit",
         {{"Undo Move to Trash", "⌘Z"},
          {"Find…", "⌘F"},
          {"Find Next", "⌘G"},
          {"Find Previous", "⇧⌘G"},
          {"Search Calls", "⌥⌘F"}}},
        {"View",
         {{"Summary", "⌘1"}, {"Transcript", "⌘2"}, {"Action Items", "⌘3"}, {"Show or Hide Sidebar", "⌃⌘S"}}},
        {"Corvane and Help", {{"Settings…", "⌘,"}, {"Keyboard Shortcuts", "⌘? or ?"}}},
    };
    return groups;
}

const QList<KeyboardShortcutsSheet::Group>& KeyboardShortcutsSheet::rightColumn() {
    static const QList<Group> groups{
        {"Call",
         {{"Play/Pause", "⌃⌘P"},
          {"Skip Back 15 Seconds", "⌥⌘←"},
          {"Skip Forward 15 Seconds", "⌥⌘→"},
          {"Play from Selection", "⌥⌘↩"},
          {"Copy Summary", "⇧⌘C"},
          {"Copy as Checklist", "⌥⇧⌘C"},
          {"Reveal in Finder", "⇧⌘R"},
          {"Process Again", "⌥⌘P"}}},
        {"In the window",
         {{"Move the selection", "↑ ↓"},
          {"Play or Pause", "Space"},
          {"Select transcript text", "← → ⇧← ⇧→"},
          {"Toggle an action item", "Space"},
          {"Stop Recording", "⇥ to Stop, then ↩"},
          {"Close the find bar, search or sheet", "⎋"}}},
    };
    return groups;
}

KeyboardShortcutsSheet::KeyboardShortcutsSheet(std::function<void()> done, QWidget* parent)
    : QDialog(parent), done_(std::move(done)) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(L10n::text("Keyboard Shortcuts"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(20);
    auto* title = heading(L10n::text("Keyboard Shortcuts"), this);
    Design::setTextRole(title, TextRole::readingLede, TextWeight::semibold);
    stack->addWidget(title);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(32);
    columns->addWidget(column(leftColumn()), 0, Qt::AlignTop);
    columns->addWidget(column(rightColumn()), 0, Qt::AlignTop);
    stack->addLayout(columns);
    auto* buttons = new QDialogButtonBox(this);
    auto* doneButton = buttons->addButton(L10n::text("Done"), QDialogButtonBox::AcceptRole);
    doneButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    stack->addWidget(buttons);
}

QWidget* KeyboardShortcutsSheet::column(const QList<Group>& groups) {
    auto* box = new QWidget(this);
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    for (const auto& group : groups) {
        auto* rows = new QVBoxLayout;
        rows->setSpacing(6);
        auto* menu = heading(L10n::text(group.menu), box);
        Design::setTextRole(menu, TextRole::topicHeader);
        Design::setForeground(menu, HierarchicalStyle::secondary);
        rows->addWidget(menu);
        for (const auto& row : group.rows) {
            auto* line = new QHBoxLayout;
            line->setSpacing(12);
            auto* action = Design::plainLabel(L10n::text(row.action), box);
            Design::setTextRole(action, TextRole::body);
            action->setFixedWidth(236);
            action->setWordWrap(true);
            // A key text never wraps: it is cut with an ellipsis at the column's edge.
            auto* keys = new Design::ElidedLabel(L10n::text(row.keys), box);
            keys->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Design::setTextRole(keys, TextRole::body);
            QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            mono.setPixelSize(keys->font().pixelSize() > 0 ? keys->font().pixelSize() : 13);
            keys->setFont(mono);
            keys->setFixedWidth(150);
            keys->setObjectName(QString::fromUtf8(row.action));
            keys_.append(keys);
            line->addWidget(action, 0, Qt::AlignTop);
            line->addWidget(keys, 0, Qt::AlignTop);
            rows->addLayout(line);
        }
        stack->addLayout(rows);
    }
    return box;
}

void KeyboardShortcutsSheet::done(int result) {
    // Return, Escape and the button all end here, once each.
    QDialog::done(result);
    if (done_)
        done_();
}

} // namespace corvane
