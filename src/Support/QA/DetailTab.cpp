#include "Support/QA/DetailTab.h"

namespace corvane {

QString rawValue(DetailTab tab) {
    switch (tab) {
    case DetailTab::summary:
        return QStringLiteral("Summary");
    case DetailTab::transcript:
        return QStringLiteral("Transcript");
    }
    return {};
}

template <> std::optional<DetailTab> fromRaw<DetailTab>(const QString& raw) {
    for (DetailTab tab : allDetailTabs) {
        if (rawValue(tab) == raw)
            return tab;
    }
    return std::nullopt;
}

} // namespace corvane
