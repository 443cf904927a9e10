#pragma once

#include <QString>

#include <array>
#include <optional>

namespace corvane {

enum class ControlSize;

// The user's text size, one of four levels; its factor multiplies (or steps) every size of the
// design system. Values compare by level; the levels are ordered as declared.
//   TextScale::larger.factor() == 1.5
//   TextScale::snapped(1.3, std::nullopt) == TextScale::large
class TextScale {
public:
    enum class Level { standard, large, larger, largest };

    static const TextScale standard, large, larger, largest;
    // In order; capping and iteration use it.
    static const std::array<TextScale, 4> all;

    constexpr explicit TextScale(Level level = Level::standard) : level_(level) {}

    constexpr Level level() const { return level_; }
    constexpr double factor() const {
        constexpr double factors[] = {1.0, 1.25, 1.5, 2.0};
        return factors[static_cast<int>(level_)];
    }
    // The case name: "standard", "large", "larger", "largest".
    QString name() const;

    // The level whose factor is exactly the number; any other number gives none.
    static std::optional<TextScale> fromRaw(double factor);
    // The level nearest the stored preference (ties to the smaller level, not-a-number to
    // standard), then no larger than the limit.
    static TextScale snapped(double stored, std::optional<TextScale> limit);

    // The base stepped up by this level: 0, 1, 2, 2 steps, never past extraLarge.
    ControlSize controlSize(ControlSize base) const;

    constexpr bool operator==(const TextScale&) const = default;
    constexpr auto operator<=>(const TextScale&) const = default;

private:
    Level level_;
};

inline constexpr TextScale TextScale::standard{TextScale::Level::standard};
inline constexpr TextScale TextScale::large{TextScale::Level::large};
inline constexpr TextScale TextScale::larger{TextScale::Level::larger};
inline constexpr TextScale TextScale::largest{TextScale::Level::largest};
inline constexpr std::array<TextScale, 4> TextScale::all{TextScale::standard, TextScale::large,
                                                         TextScale::larger, TextScale::largest};

} // namespace corvane
