#include "ViewTestSupport.h"

#include "UI/QA/TestAppearance.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QTextDocument>

namespace corvane::test {

bool clickAcross(QWidget* widget, const std::function<void()>& between) {
    const QPointer<QWidget> target = widget;
    const QPoint centre = widget->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    between();
    if (!target)
        return false;
    QMouseEvent release(QEvent::MouseButtonRelease, centre, target->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    return true;
}

namespace {
void walk(QAccessibleInterface* node, int depth, std::vector<AccessibleNode>& into) {
    if (!node || !node->isValid() || depth > 64)
        return;
    const char* role = QMetaEnum::fromType<QAccessible::Role>().valueToKey(node->role());
    QString text = node->text(QAccessible::Value);
    if (text.isEmpty())
        text = node->text(QAccessible::Description);
    into.push_back({role ? QString::fromLatin1(role) : QString::number(node->role()),
                    node->text(QAccessible::Name), text, depth});
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), depth + 1, into);
}
} // namespace

std::vector<AccessibleNode> accessibleTree(QWidget& root) {
    std::vector<AccessibleNode> nodes;
    walk(QAccessible::queryAccessibleInterface(&root), 0, nodes);
    return nodes;
}

QStringList accessibleNames(QWidget& root) {
    QStringList names;
    for (const AccessibleNode& node : accessibleTree(root)) {
        if (!node.name.isEmpty())
            names << node.name;
    }
    return names;
}

QStringList shownTexts(QWidget& root) {
    QStringList texts;
    for (auto* label : root.findChildren<QLabel*>())
        if (label->isVisibleTo(&root) && !label->text().isEmpty())
            texts << label->text();
    for (auto* button : root.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&root) && !button->text().isEmpty())
            texts << button->text();
    return texts;
}

QString shownToolTip(const QString& toolTip) {
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

QStringList hostileTexts() {
    return {QStringLiteral("<b>") + QStringLiteral("<table><tr><td>").repeated(3000),
            QStringLiteral("<img src=/usr/share/pixmaps/debian-logo.png width=600 height=300>"),
            QStringLiteral("<a href=file:///etc/passwd>a link</a>"),
            QStringLiteral("<b>bold</b>"),
            QStringLiteral("&lt;b&gt;"),
            QStringLiteral("Tom & Jerry")};
}

QStringList markupLabels(QWidget& root) {
    QStringList found;
    for (auto* label : root.findChildren<QLabel*>())
        if (label->textFormat() != Qt::PlainText)
            found << label->objectName() + QStringLiteral(": ") + label->text().left(40);
    return found;
}

namespace {
void walkShown(QAccessibleInterface* node, int depth, QStringList& into) {
    if (!node || !node->isValid() || depth > 64 || node->state().invisible)
        return;
    if (const QString name = node->text(QAccessible::Name); !name.isEmpty())
        into << name;
    for (int i = 0; i < node->childCount(); ++i)
        walkShown(node->child(i), depth + 1, into);
}
} // namespace

QStringList shownAccessibleNames(QWidget& root) {
    QStringList names;
    walkShown(QAccessible::queryAccessibleInterface(&root), 0, names);
    return names;
}

QString describeAccessibleTree(QWidget& root) {
    QString text;
    for (const AccessibleNode& node : accessibleTree(root))
        text += QString(node.depth * 2, ' ') + node.role + ' ' + node.name +
                (node.text.isEmpty() ? QString() : " = " + node.text) + '\n';
    return text;
}

QString snapshotDirectory() {
    return QStringLiteral(CORVANE_SNAPSHOT_DIR);
}

QString saveSnapshot(QWidget& widget, const QString& name) {
    const QString path = QDir(snapshotDirectory()).filePath(name + ".png");
    QDir().mkpath(QFileInfo(path).absolutePath());
    return widget.grab().save(path) ? path : QString();
}

void setAppearance(Appearance appearance) {
    // The palettes of a QA instance's CORVANE_TEST_APPEARANCE.
    TestAppearance::apply(appearance == Appearance::dark ? "dark" : "light");
}

void setTextScale(double factor) {
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * factor);
    QApplication::setFont(font);
}

} // namespace corvane::test
