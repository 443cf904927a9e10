#pragma once

#include "Audio/AudioLaneSample.h"
#include "Support/Foundation/Date.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace corvane {

// The two meter lanes: the microphone track and the call-audio track.
enum class Lane { you, call };

// Everything one meter lane draws. The stored values belong to the moment of the last poll; the
// drawing operations extrapolate them to the drawing time (decay, peak-hold fall, collapse fade).
struct LaneState {
    // A health problem that replaces the level.
    class Attention {
    public:
        enum class Kind { captureError, none, microphoneDenied };

        Attention() = default;
        static Attention none() { return {}; }
        static Attention captureError(QString message) {
            return Attention(Kind::captureError, std::move(message));
        }
        static Attention microphoneDenied() { return Attention(Kind::microphoneDenied, {}); }

        Kind kind() const { return kind_; }
        bool isNone() const { return kind_ == Kind::none; }
        // The capture error's message; empty for the other cases.
        const QString& message() const { return message_; }

        bool operator==(const Attention&) const = default;

    private:
        Attention(Kind kind, QString message) : kind_(kind), message_(std::move(message)) {}
        Kind kind_ = Kind::none;
        QString message_;
    };

    // The word a meter shows beside a lane.
    enum class Word { receiving, silent, muted, unavailable };

    // The lane's value for the screen reader: a level (0…1) or a fixed value.
    struct SpokenValue {
        enum class Kind { level, nothingHeard, muted, quiet, unavailable };
        Kind kind = Kind::nothingHeard;
        double level = 0; // only for Kind::level

        bool operator==(const SpokenValue&) const = default;
    };

    static constexpr int historyLength = 30;
    // "Distant past" for the times of a fresh lane.
    static constexpr Date distantPast = Date{};

    double level = 0;
    double peakHold = 0;
    std::array<double, historyLength> history{};
    bool heardAnything = false;
    std::optional<double> silentFor;
    double capturedFor = 0;
    bool muted = false;
    Attention attention;
    int segments = 0;
    Date sampledAt = distantPast;
    Date peakHeldAt = distantPast;
    std::optional<Date> collapsedAt;

    bool operator==(const LaneState&) const = default;

    // Folds one poll into the lane. capturedFor is used while the sample has no first buffer;
    // hostNow (nanoseconds) is the host time at which the poll was taken.
    void advance(const std::optional<AudioLaneSample>& sample, double capturedFor, Date now,
                 std::int64_t hostNow);

    double levelAt(Date t) const;
    double peakHoldAt(Date t) const;
    std::array<double, historyLength> historyAt(Date t) const;
    // Nothing visible is drawn at that time.
    bool isIdle(Date t) const;

    std::optional<Word> wordBesideLane() const;
    SpokenValue spokenValue() const;
    // Sound has arrived and has not been silent for 3 s or more: the lane is receiving.
    bool isReceiving() const;

    // The stepped meter's next count of lit segments (0…5) for a linear level.
    static int segmentsAfter(int previous, float linear);
    // A linear level on the meter's 0…1 scale: -50 dBFS and below is 0, 0 dBFS and above is 1.
    static double mapped(float linear);

    // The meter's wording of a word and a spoken value; appName fills "Muted in %1".
    static QString text(Word word, const QString& appName);
    static QString text(const SpokenValue& value, const QString& appName);
};

} // namespace corvane
