#include "HuddleSpeakers.h"

#include "Support/Foundation/Timestamps.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace corvane::cli {

HuddleSpeakers HuddleSpeakers::read(const QString& path) {
    HuddleSpeakers result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    std::optional<Date> openFrom;
    QString openName;
    bool everOneOther = true;
    const auto close = [&](Date at) {
        if (openFrom && !openName.isEmpty() && at > *openFrom)
            result.turns_.append({*openFrom, at, openName});
        openFrom.reset();
        openName.clear();
    };
    while (!file.atEnd()) {
        const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
        const auto at = Timestamps::date(line.value(QLatin1String("at")).toString());
        if (!at)
            continue;
        if (line.contains(QLatin1String("participants"))) {
            const QJsonArray names = line.value(QLatin1String("participants")).toArray();
            if (names.size() != 1)
                everOneOther = false;
            for (const QJsonValue& name : names)
                if (name.isString() && !name.toString().isEmpty() &&
                    !result.participants_.contains(name.toString()))
                    result.participants_.append(name.toString());
        } else if (line.contains(QLatin1String("speaker"))) {
            close(*at);
            const QJsonValue speaker = line.value(QLatin1String("speaker"));
            if (speaker.isString() && !speaker.toString().isEmpty()) {
                openFrom = *at;
                openName = speaker.toString();
            }
        }
    }
    // A journal that ended without closing its last turn: the turn lasts to the end of the call.
    if (openFrom)
        result.turns_.append({*openFrom, Date::max(), openName});
    result.onlyOneOther_ = everOneOther && result.participants_.size() == 1;
    return result;
}

std::optional<QString> HuddleSpeakers::speaker(Date from, Date to) const {
    QHash<QString, double> spoken;
    for (const Turn& turn : turns_) {
        const Date start = std::max(from, turn.from);
        const Date end = std::min(to, turn.to);
        if (end > start)
            spoken[turn.name] += std::chrono::duration<double>(end - start).count();
    }
    std::optional<QString> best;
    double bestSeconds = 0;
    for (const Turn& turn : turns_) // in time order, so that a tie goes to the earlier speaker
        if (spoken.value(turn.name) > bestSeconds) {
            bestSeconds = spoken.value(turn.name);
            best = turn.name;
        }
    if (best)
        return best;
    // A segment that starts inside a turn but was cut short of it (an engine's rounding).
    for (const Turn& turn : turns_)
        if (from >= turn.from && from < turn.to)
            return turn.name;
    if (onlyOneOther_)
        return participants_.first();
    return std::nullopt;
}

} // namespace corvane::cli
