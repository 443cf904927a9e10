#include "UI/Panels/PanelStandIns.h"

#include "UI/Design/DesignContext.h"
#include "UI/Design/PlainText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {
QPushButton* button(const QString& text, std::function<void()> clicked, QWidget* parent) {
    auto* result = new QPushButton(text, parent);
    result->setAccessibleName(text);
    result->setFocusPolicy(Qt::NoFocus);
    QObject::connect(result, &QPushButton::clicked, result, [clicked = std::move(clicked)] {
        if (clicked)
            clicked();
    });
    return result;
}
} // namespace

QWidget* standInCard(const QString& title, const QString& buttonText, std::function<void()> clicked) {
    auto* card = new QWidget;
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    auto* heading = Design::plainLabel(title, card);
    Design::setTextRole(heading, TextRole::panelTitle);
    layout->addWidget(heading);
    layout->addWidget(button(buttonText, std::move(clicked), card), 0, Qt::AlignRight);
    card->setFixedWidth(card->sizeHint().expandedTo(QSize(300, 0)).width());
    return card;
}

QWidget* standInPill(const QString& label, std::function<void()> stopped) {
    auto* pill = new QWidget;
    auto* layout = new QHBoxLayout(pill);
    layout->setContentsMargins(14, 4, 6, 4);
    layout->setSpacing(8);
    auto* text = Design::plainLabel(label, pill);
    Design::setTextRole(text, TextRole::body);
    layout->addWidget(text);
    layout->addWidget(button(QStringLiteral("Stop"), std::move(stopped), pill));
    return pill;
}

} // namespace corvane
