#pragma once

#include <QObject>
#include <QString>

namespace corvane {

class AppPreferences;

// Which tab the settings window shows: the one last chosen, remembered across openings, and the one
// another window turns it to (setup's "Use an API Key…" opens Summary). Main thread only.
class SettingsTabs : public QObject {
    Q_OBJECT
public:
    enum Tab { general = 0, calls = 1, transcription = 2, summary = 3, storage = 4 };
    static constexpr int count = 5;
    static inline const QString key = QStringLiteral("settingsSelectedTab");

    explicit SettingsTabs(AppPreferences& preferences, QObject* parent = nullptr);

    // The remembered tab, general when none was or the stored value is not a tab.
    int current() const;
    // Remembers the tab and turns an open window to it.
    void select(int tab);

signals:
    void selected(int tab);

private:
    AppPreferences& preferences_;
};

} // namespace corvane
