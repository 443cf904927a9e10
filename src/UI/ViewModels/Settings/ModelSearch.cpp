#include "UI/ViewModels/Settings/ModelSearch.h"

#include <QRegularExpression>

#include <algorithm>

namespace corvane {

namespace {
QStringList pieces(const QString& identifier) {
    return identifier.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}
QString withoutLeadingZeros(const QString& digits) {
    qsizetype first = 0;
    while (first + 1 < digits.size() && digits[first] == QLatin1Char('0'))
        ++first;
    return digits.sliced(first);
}

// Case-insensitive, with digit runs compared by their value ("model-9" before "model-10"). The
// C locale's collator has no numeric mode, so the order does not depend on the locale.
int naturalCompare(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype endA = i, endB = j;
            while (endA < a.size() && a[endA].isDigit())
                ++endA;
            while (endB < b.size() && b[endB].isDigit())
                ++endB;
            const QString trimmedA = withoutLeadingZeros(a.mid(i, endA - i));
            const QString trimmedB = withoutLeadingZeros(b.mid(j, endB - j));
            if (trimmedA.size() != trimmedB.size())
                return trimmedA.size() < trimmedB.size() ? -1 : 1;
            if (const int order = trimmedA.compare(trimmedB); order != 0)
                return order;
            i = endA;
            j = endB;
            continue;
        }
        if (const int order = QString::compare(a.mid(i, 1), b.mid(j, 1), Qt::CaseInsensitive); order != 0)
            return order;
        ++i;
        ++j;
    }
    return (a.size() - i > 0) - (b.size() - j > 0);
}
} // namespace

QStringList ModelSearch::models(const QStringList& identifiers, const QString& query) {
    const QStringList tokens = query.toLower().split(
        QRegularExpression(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption),
        Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        return identifiers;
    QStringList kept;
    for (const QString& identifier : identifiers) {
        const QString lower = identifier.toLower();
        if (std::ranges::all_of(tokens, [&](const QString& token) { return lower.contains(token); }))
            kept.append(identifier);
    }
    const QString& first = tokens.first();
    const auto leads = [&](const QString& identifier) {
        return modelName(identifier).toLower().startsWith(first);
    };
    std::ranges::stable_sort(kept, [&](const QString& a, const QString& b) {
        const bool aLeads = leads(a), bLeads = leads(b);
        if (aLeads != bLeads)
            return aLeads;
        return naturalCompare(a, b) < 0;
    });
    return kept;
}

QString ModelSearch::modelName(const QString& identifier) {
    const QStringList parts = pieces(identifier);
    return parts.isEmpty() ? identifier : parts.last();
}

std::optional<QString> ModelSearch::provider(const QString& identifier) {
    QStringList parts = pieces(identifier);
    if (parts.size() < 2)
        return std::nullopt;
    parts.removeLast();
    return parts.join(QLatin1Char('/'));
}

ModelSearchPanelController::ModelSearchPanelController(QStringList models, QString selected, QObject* parent)
    : QObject(parent), models_(std::move(models)), selected_(std::move(selected)), matches_(models_) {}

std::optional<QString> ModelSearchPanelController::typedOffer() const {
    const QString trimmed = query_.trimmed();
    if (!matches_.isEmpty() || trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

void ModelSearchPanelController::setQuery(const QString& query) {
    query_ = query;
    matches_ = ModelSearch::models(models_, query_);
    highlighted_ = 0;
    emit changed();
}

void ModelSearchPanelController::hover(int index) {
    if (highlighted_ == index)
        return;
    highlighted_ = index;
    emit changed();
}

bool ModelSearchPanelController::key(Key key) {
    switch (key) {
    case Key::up:
    case Key::down: {
        if (matches_.isEmpty())
            return false;
        const int step = key == Key::down ? 1 : -1;
        hover(std::min(std::max(highlighted_ + step, 0), int(matches_.size()) - 1));
        return true;
    }
    case Key::escape:
        emit dismissed();
        return true;
    case Key::enter:
        chooseHighlighted();
        return true;
    }
    return false;
}

void ModelSearchPanelController::chooseHighlighted() {
    if (highlighted_ >= 0 && highlighted_ < matches_.size()) {
        emit picked(matches_.at(highlighted_));
        return;
    }
    if (const QString trimmed = query_.trimmed(); !trimmed.isEmpty())
        emit picked(trimmed);
}

} // namespace corvane
