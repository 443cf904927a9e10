#include "UI/ViewModels/Settings/SettingsTabs.h"

#include "Support/App/AppPreferences.h"

#include <algorithm>

namespace corvane {

SettingsTabs::SettingsTabs(AppPreferences& preferences, QObject* parent)
    : QObject(parent), preferences_(preferences) {}

int SettingsTabs::current() const {
    const auto remembered = preferences_.value(key);
    if (!remembered || !remembered->canConvert<int>())
        return general;
    return std::clamp(remembered->toInt(), 0, count - 1);
}

void SettingsTabs::select(int tab) {
    tab = std::clamp(tab, 0, count - 1);
    if (const auto remembered = preferences_.value(key); !remembered || remembered->toInt() != tab)
        preferences_.setValue(key, tab);
    emit selected(tab);
}

} // namespace corvane
