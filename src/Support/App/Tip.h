#pragma once

#include <QString>

#include <optional>

namespace corvane {

class TipStore;

// A hint that shows at most `maximumDisplayCount` times for its store. Without a store (tips
// could not be configured) it never shows.
class Tip {
public:
    static constexpr int maximumDisplayCount = 1;

    Tip(TipStore* store, QString id, QString title, std::optional<QString> message);
    virtual ~Tip() = default;

    const QString& id() const { return id_; }
    const QString& title() const { return title_; }
    const std::optional<QString>& message() const { return message_; }

    bool shouldShow() const;
    // The tip was displayed once more.
    void markShown();
    // The user closed it: it does not come back.
    void dismiss();

private:
    TipStore* store_;
    QString id_;
    QString title_;
    std::optional<QString> message_;
};

// On the recording section of the menu-bar panel while a recording runs.
class FirstRecordingTip : public Tip {
public:
    explicit FirstRecordingTip(TipStore* store);
};

// Above the transcript of the call detail.
class TranscriptClickTip : public Tip {
public:
    explicit TranscriptClickTip(TipStore* store);
};

} // namespace corvane
