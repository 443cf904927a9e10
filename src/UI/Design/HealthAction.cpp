#include "UI/Design/HealthAction.h"

#include "UI/Design/Accessibility.h"
#include "UI/Design/DesignContext.h"
#include "UI/ViewModels/Design/HealthLineModel.h"

namespace corvane {

HealthAction::HealthAction(HealthLineModel& model, QWidget* parent)
    : ShapeAwareButton(Variant::link, model.actionTitle(), parent), model_(model) {
    Design::setTextRole(this, TextRole::body);
    connect(this, &QAbstractButton::clicked, this, [this] { model_.trigger(); });
    connect(&model_, &HealthLineModel::changed, this, &HealthAction::refresh);
}

void HealthAction::refresh() {
    setText(model_.actionTitle());
    Design::setAccessible(this, QAccessible::NoRole, model_.actionTitle());
    updateGeometry();
}

} // namespace corvane
