#pragma once

#include "Platform/GlobalHotKey.h"
#include "Support/Foundation/RawValue.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

// The one system-wide shortcut of the application, following the "shortcut" preference.
class HotKey : public QObject {
    Q_OBJECT

public:
    enum class Shortcut { off, optionCommandA, controlOptionCommandA, optionCommandR };

    // The combination on this desktop (Option is Alt, Command is Super); none for off.
    static std::optional<HotKeyCombination> combination(Shortcut shortcut);
    // The stored preference; any text that is no shortcut reads as optionCommandA.
    static Shortcut fromPreference(const QString& raw);
    // "Option-Command-A", the modifier names through localize.
    static QString spelled(Shortcut shortcut, const std::function<QString(const QString&)>& localize);

    // preference: reads the stored "shortcut" text.
    HotKey(GlobalHotKey& backend, std::function<QString()> preference, QObject* parent = nullptr);

    // Stores the action (replacing an earlier one) and applies the preference.
    void registerAction(std::function<void()> action);
    // Applies the current preference: only a changed choice gives back and grabs again. Connect it
    // to the preferences' change signal.
    void refresh();

    // The choice most recently applied; none before the first refresh.
    const std::optional<Shortcut>& registered() const { return registered_; }
    // What a press can reach now: off when nothing is grabbed (refused, unavailable, or off).
    Shortcut effective() const { return grabbed_ ? *registered_ : Shortcut::off; }

private:
    GlobalHotKey& backend_;
    std::function<QString()> preference_;
    std::function<void()> action_;
    std::optional<Shortcut> registered_;
    bool grabbed_ = false;
    bool toldUnavailable_ = false;
};

QString rawValue(HotKey::Shortcut shortcut);
template <> std::optional<HotKey::Shortcut> fromRaw<HotKey::Shortcut>(const QString& raw);

} // namespace corvane
