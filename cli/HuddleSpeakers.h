#pragma once

#include "Support/Foundation/Date.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::cli {

// Who of the other participants spoke when, as the application's "huddle.jsonl" journal tells it.
class HuddleSpeakers {
public:
    // Reads the journal; a missing file, and every line that is not a journal line, give nothing.
    static HuddleSpeakers read(const QString& path);

    bool isEmpty() const { return turns_.isEmpty() && participants_.isEmpty(); }
    // Every other participant the journal named, in order of first mention.
    const QStringList& participants() const { return participants_; }

    // The other participant who spoke most between the two times; without a named turn there, the
    // only other participant when the huddle had exactly one.
    std::optional<QString> speaker(Date from, Date to) const;

private:
    struct Turn {
        Date from;
        Date to;
        QString name;
    };
    QList<Turn> turns_;
    QStringList participants_;
    bool onlyOneOther_ = false;
};

} // namespace corvane::cli
