#pragma once

#include "UI/Design/TextScale.h"
#include "UI/Design/TextWeight.h"

#include <QFont>
#include <QString>

#include <array>
#include <optional>

namespace corvane {

// What a text is, and so its size and default weight. No view names a font size: it gives a
// role (Design::setTextRole), and the role's size follows the text scale.
//   TextRole::readingBody.pointSize(TextScale::larger) == 22.5
class TextRole {
public:
    enum class Case {
        onboardingTitle,
        readingLede,
        readingBody,
        readingHeader,
        topicHeader,
        speakerName,
        panelTitle,
        body,
        meta,
        secondaryLine,
        footnote,
    };

    static const TextRole onboardingTitle, readingLede, readingBody, readingHeader, topicHeader, speakerName,
        panelTitle, body, meta, secondaryLine, footnote;
    static const std::array<TextRole, 11> all;

    constexpr explicit TextRole(Case value) : value_(value) {}
    constexpr Case value() const { return value_; }
    QString name() const;

    // In design points at the standard scale.
    double baseSize() const;
    TextWeight defaultWeight() const;

    // Base size × the scale's factor, in design points.
    double pointSize(TextScale scale) const;
    // Extra leading between lines: 2 × factor for readingLede, 3 × factor for readingBody, else 0.
    double lineSpacing(TextScale scale) const;
    // The font's size in pixels: pointSize × Design::fontRatio().
    double pixelSize(TextScale scale) const;
    // The desktop's font family at pixelSize, with the weight or else the role's default.
    QFont font(TextScale scale, std::optional<TextWeight> weight = std::nullopt) const;

    constexpr bool operator==(const TextRole&) const = default;

private:
    Case value_;
};

inline constexpr TextRole TextRole::onboardingTitle{TextRole::Case::onboardingTitle};
inline constexpr TextRole TextRole::readingLede{TextRole::Case::readingLede};
inline constexpr TextRole TextRole::readingBody{TextRole::Case::readingBody};
inline constexpr TextRole TextRole::readingHeader{TextRole::Case::readingHeader};
inline constexpr TextRole TextRole::topicHeader{TextRole::Case::topicHeader};
inline constexpr TextRole TextRole::speakerName{TextRole::Case::speakerName};
inline constexpr TextRole TextRole::panelTitle{TextRole::Case::panelTitle};
inline constexpr TextRole TextRole::body{TextRole::Case::body};
inline constexpr TextRole TextRole::meta{TextRole::Case::meta};
inline constexpr TextRole TextRole::secondaryLine{TextRole::Case::secondaryLine};
inline constexpr TextRole TextRole::footnote{TextRole::Case::footnote};
inline constexpr std::array<TextRole, 11> TextRole::all{
    TextRole::onboardingTitle, TextRole::readingLede, TextRole::readingBody,
    TextRole::readingHeader,   TextRole::topicHeader, TextRole::speakerName,
    TextRole::panelTitle,      TextRole::body,        TextRole::meta,
    TextRole::secondaryLine,   TextRole::footnote};

} // namespace corvane
