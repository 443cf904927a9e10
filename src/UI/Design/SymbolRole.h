#pragma once

#include "UI/Design/TextScale.h"
#include "UI/Design/TextWeight.h"

#include <QFont>
#include <QString>

#include <array>

namespace corvane {

// What a symbol is for, and so its size. A symbol role has no default weight: callers give one.
//   SymbolRole::failure.pointSize(TextScale::largest) == 56
class SymbolRole {
public:
    enum class Case {
        bullet,
        noteBullet,
        lane,
        compactLane,
        pillGlyph,
        stop,
        liveGlyph,
        noticeGlyph,
        failure,
        close
    };

    static const SymbolRole bullet, noteBullet, lane, compactLane, pillGlyph, stop, liveGlyph, noticeGlyph,
        failure, close;
    static const std::array<SymbolRole, 10> all;

    constexpr explicit SymbolRole(Case value) : value_(value) {}
    constexpr Case value() const { return value_; }
    QString name() const;

    double baseSize() const;
    // Base size × the scale's factor, in design points: the side of the symbol's square.
    double pointSize(TextScale scale) const;
    // pointSize × Design::fontRatio().
    double pixelSize(TextScale scale) const;
    QFont font(TextScale scale, TextWeight weight) const;

    constexpr bool operator==(const SymbolRole&) const = default;

private:
    Case value_;
};

inline constexpr SymbolRole SymbolRole::bullet{SymbolRole::Case::bullet};
inline constexpr SymbolRole SymbolRole::noteBullet{SymbolRole::Case::noteBullet};
inline constexpr SymbolRole SymbolRole::lane{SymbolRole::Case::lane};
inline constexpr SymbolRole SymbolRole::compactLane{SymbolRole::Case::compactLane};
inline constexpr SymbolRole SymbolRole::pillGlyph{SymbolRole::Case::pillGlyph};
inline constexpr SymbolRole SymbolRole::stop{SymbolRole::Case::stop};
inline constexpr SymbolRole SymbolRole::liveGlyph{SymbolRole::Case::liveGlyph};
inline constexpr SymbolRole SymbolRole::noticeGlyph{SymbolRole::Case::noticeGlyph};
inline constexpr SymbolRole SymbolRole::failure{SymbolRole::Case::failure};
inline constexpr SymbolRole SymbolRole::close{SymbolRole::Case::close};
inline constexpr std::array<SymbolRole, 10> SymbolRole::all{
    SymbolRole::bullet,    SymbolRole::noteBullet, SymbolRole::lane,      SymbolRole::compactLane,
    SymbolRole::pillGlyph, SymbolRole::stop,       SymbolRole::liveGlyph, SymbolRole::noticeGlyph,
    SymbolRole::failure,   SymbolRole::close};

} // namespace corvane
