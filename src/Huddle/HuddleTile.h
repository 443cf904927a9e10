#pragma once

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

// The DOM classes Slack gives the parts of a huddle's participant tile.
namespace HuddleTileClass {
inline const QString tile = QStringLiteral("p-huddle_peer_tile");
inline const QString nameOverlay = QStringLiteral("p-huddle_peer_tile__name_overlay");
inline const QString nameOverlayName = QStringLiteral("p-huddle_peer_tile__name_overlay_name");
inline const QString videoOrAvatarContainer = QStringLiteral("p-huddle_peer_tile__video_or_avatar_container");
inline const QString activeSpeaker = QStringLiteral("p-huddle_peer_tile__active_speaker");
inline const QString overlayActiveSpeaker = QStringLiteral("p-huddle_peer_tile__overlay--active_speaker");
inline const QStringList notPartOfTheName{QStringLiteral("p-huddle_peer_tile__display_pronouns"),
                                          QStringLiteral("p-huddle_peer_tile__unverified_label")};

inline bool marksSpeaker(const QStringList& classes) {
    return classes.contains(activeSpeaker) || classes.contains(overlayActiveSpeaker);
}
} // namespace HuddleTileClass

// What one collection walk gathered.
template <class Node> struct HuddleSurvey {
    std::vector<const Node*> tiles;
    QSet<QString> huddleClasses;
    int visited = 0;
};

// One participant tile as the huddle window shows it, and the searches that find and read tiles
// in an accessibility tree.
//
// The searches work on any node type with `classes()` (QStringList), `role()`, `value()`,
// `label()` (each std::optional<QString>) and `children()` (a range of nodes or of pointers to
// nodes). They are pure: the same tree gives the same result.
struct HuddleTile {
    std::optional<QString> name;
    bool isSelf = false;
    bool isSpeaking = false;

    bool operator==(const HuddleTile&) const = default;

    // Searches inside a tile reach at most this many levels below their start.
    static constexpr int maximumDepth = 23;
    static constexpr int maximumHuddleClasses = 40;

    static const QRegularExpression& profileLabel() {
        static const QRegularExpression pattern(QStringLiteral("^View (.+)'s profile$"));
        return pattern;
    }

    // Depth-first pre-order without a depth bound, visiting at most `budget` elements across the
    // whole walk; a tile's inside is not walked. Iterative, so that a very deep tree cannot
    // exhaust the stack.
    template <class Node> static void collect(const Node& root, int budget, HuddleSurvey<Node>& survey) {
        std::vector<const Node*> pending{&root};
        while (!pending.empty() && survey.visited < budget) {
            const Node& node = *pending.back();
            pending.pop_back();
            ++survey.visited;
            const QStringList& classes = node.classes();
            if (classes.contains(HuddleTileClass::tile)) {
                survey.tiles.push_back(&node);
                continue;
            }
            for (const auto& name : classes) {
                if (name.contains(QLatin1String("huddle")) &&
                    survey.huddleClasses.size() < maximumHuddleClasses)
                    survey.huddleClasses.insert(name);
            }
            const auto& children = node.children();
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                pending.push_back(&deref(*child));
        }
    }

    template <class Node> static HuddleTile read(const Node& tile) {
        HuddleTile result;
        const Node* overlay =
            first(tile, [](const Node& n) { return n.classes().contains(HuddleTileClass::nameOverlay); });
        if (overlay) {
            const Node* nameElement = first(*overlay, [](const Node& n) {
                return n.classes().contains(HuddleTileClass::nameOverlayName);
            });
            result.name = firstText(nameElement ? *nameElement : *overlay);
            if (!result.name)
                result.name = nameFromProfileLabel(tile);
            result.isSelf = overlay->role() == QLatin1String("AXButton");
        } else {
            result.name = nameFromProfileLabel(tile);
        }
        result.isSpeaking =
            first(tile, [](const Node& n) { return HuddleTileClass::marksSpeaker(n.classes()); });
        return result;
    }

    // The elements whose classes later tell whether the tile's participant speaks, nested ones
    // included.
    template <class Node> static std::vector<const Node*> speakingProbes(const Node& tile) {
        std::vector<const Node*> probes;
        visit(tile, 0, [&](const Node& n, int) {
            const QStringList& classes = n.classes();
            if (classes.contains(HuddleTileClass::videoOrAvatarContainer) ||
                classes.contains(HuddleTileClass::nameOverlay))
                probes.push_back(&n);
            return true;
        });
        return probes;
    }

    // An indented outline of the element and its descendants, for people reading diagnostics.
    template <class Node> static QStringList structure(const Node& node, int lines) {
        QStringList out;
        describe(node, 0, lines, out);
        return out;
    }

private:
    template <class Node> static const Node& deref(const Node& node) { return node; }
    template <class Node> static const Node& deref(const Node* node) { return *node; }
    template <class Node> static const Node& deref(const std::shared_ptr<Node>& node) { return *node; }
    template <class Node> static const Node& deref(const std::unique_ptr<Node>& node) { return *node; }

    // The bounded walk: the body answers whether to go below the node.
    template <class Node, class Body> static void visit(const Node& node, int depth, Body&& body) {
        if (depth > maximumDepth || !body(node, depth))
            return;
        for (const auto& child : node.children())
            visit(deref(child), depth + 1, body);
    }

    template <class Node, class Test> static const Node* first(const Node& start, Test&& test) {
        const Node* found = nullptr;
        walkUntil(start, 0, [&](const Node& n) {
            if (!test(n))
                return false;
            found = &n;
            return true;
        });
        return found;
    }

    // Pre-order within the depth bound until `stop` answers true; returns whether it did.
    template <class Node, class Stop> static bool walkUntil(const Node& node, int depth, Stop&& stop) {
        if (depth > maximumDepth)
            return false;
        if (stop(node))
            return true;
        for (const auto& child : node.children()) {
            if (walkUntil(deref(child), depth + 1, stop))
                return true;
        }
        return false;
    }

    template <class Node> static std::optional<QString> firstText(const Node& start) {
        std::optional<QString> text;
        skipping(start, 0, text);
        return text;
    }

    template <class Node> static bool skipping(const Node& node, int depth, std::optional<QString>& text) {
        if (depth > maximumDepth)
            return false;
        for (const auto& name : HuddleTileClass::notPartOfTheName) {
            if (node.classes().contains(name))
                return false;
        }
        if (node.role() == QLatin1String("AXStaticText") && node.value()) {
            const QString trimmed = node.value()->trimmed();
            if (!trimmed.isEmpty()) {
                text = trimmed;
                return true;
            }
        }
        for (const auto& child : node.children()) {
            if (skipping(deref(child), depth + 1, text))
                return true;
        }
        return false;
    }

    template <class Node> static std::optional<QString> nameFromProfileLabel(const Node& tile) {
        const auto label = tile.label();
        if (!label)
            return std::nullopt;
        const auto match = profileLabel().match(*label);
        if (!match.hasMatch())
            return std::nullopt;
        const QString name = match.captured(1).trimmed();
        if (name.isEmpty())
            return std::nullopt;
        return name;
    }

    template <class Node> static void describe(const Node& node, int depth, int limit, QStringList& out) {
        if (out.size() >= limit || depth > maximumDepth)
            return;
        QString line(depth * 2, QLatin1Char(' '));
        const auto role = node.role();
        line += role.value_or(QStringLiteral("?"));
        line += QLatin1Char(' ') + node.classes().join(QLatin1Char('.'));
        if (role == QLatin1String("AXStaticText") && node.value())
            line += QStringLiteral(" \"") + *node.value() + QLatin1Char('"');
        if (const auto label = node.label())
            line += QStringLiteral(" label=\"") + *label + QLatin1Char('"');
        out << line;
        for (const auto& child : node.children())
            describe(deref(child), depth + 1, limit, out);
    }
};

} // namespace corvane
