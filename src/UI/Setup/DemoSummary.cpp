#include "UI/Setup/DemoSummary.h"

#include "Support/Foundation/L10n.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Design/SymbolRole.h"
#include "UI/Design/TextRole.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

QString DemoSummary::decision() {
    return L10n::text("Agreed to ship the checkout redesign on Thursday after the load test passes.");
}

QStringList DemoSummary::actionItems() {
    return {L10n::text("Oriel runs the load test on staging tomorrow morning."),
            L10n::text("Tavin writes the rollout note for support.")};
}

DemoSummary::DemoSummary(bool arrived, double width, double k, QWidget* parent) : QWidget(parent) {
    setFixedWidth(int(std::lround(width * k)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(std::lround(6 * k)));
    if (!arrived)
        return;
    auto* lede = Design::plainLabel(decision());
    lede->setWordWrap(true);
    Design::setTextRole(lede, TextRole::readingLede);
    lede->setContentsMargins(0, 0, 0, int(std::lround(8 * k)));
    column->addWidget(lede);
    lines_.append(lede);
    for (const QString& item : actionItems()) {
        auto* line = new QWidget;
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(int(std::lround(12 * k)));
        auto* bullet = new SymbolImage(
            Symbol{QStringLiteral("checkmark.seal.fill"), SymbolRole::bullet, Symbol::Tone::secondary},
            SymbolRole::bullet);
        bullet->setBulletedText(TextRole::readingBody);
        row->addWidget(bullet, 0, Qt::AlignTop);
        auto* text = Design::plainLabel(item);
        text->setWordWrap(true);
        Design::setTextRole(text, TextRole::readingBody);
        row->addWidget(text, 1);
        column->addWidget(line);
        lines_.append(line);
    }
}

} // namespace corvane
