#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace corvane {

// Where preferences are kept: the user's settings file, or memory for a QA instance.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual std::optional<QVariant> value(const QString& key) const = 0;
    // Absent removes the key.
    virtual void setValue(const QString& key, const std::optional<QVariant>& value) = 0;

    // The application's QSettings file.
    static std::unique_ptr<PreferenceStore> settings();
    // Nothing leaves the process.
    static std::unique_ptr<PreferenceStore> memory();
    // Writes stay in memory; reads fall through to `beneath` for keys this process never wrote.
    static std::unique_ptr<PreferenceStore> memoryOver(std::unique_ptr<PreferenceStore> beneath);
};

// The interface preferences of the application: typed values under fixed keys with fixed
// defaults. A stored value of the wrong type reads as the default. Launch arguments of the form
// "-<key> <value>" set a key for this process only, above what is stored, and are never written.
// changed() is emitted one event-loop turn after any write that changed a stored value (any key,
// not only the typed ones), never inside the write. Main thread only.
class AppPreferences : public QObject {
    Q_OBJECT

public:
    // The typed keys; their names and raw values are a stored format.
    static inline const QString showRecordingTimeKey = QStringLiteral("showRecordingTime");
    static inline const QString showRecordingIndicatorKey = QStringLiteral("showRecordingIndicator");
    static inline const QString showLevelMetersKey = QStringLiteral("showLevelMeters");
    static inline const QString showMenuBarKey = QStringLiteral("showMenuBar");
    static inline const QString noticeTimeoutKey = QStringLiteral("noticeTimeout");
    static inline const QString textScaleKey = QStringLiteral("textScale");
    static inline const QString setupCompletedVersionKey = QStringLiteral("setupCompletedVersion");
    static inline const QString manualSilenceMinutesKey = QStringLiteral("manualSilenceMinutes");
    static inline const QString shortcutKey = QStringLiteral("shortcut");
    static inline const QString systemNotificationsOnlyKey = QStringLiteral("systemNotificationsOnly");
    static inline const QString playbackRateKey = QStringLiteral("playbackRate");

    static inline const QStringList shortcutRawValues{QStringLiteral("off"), QStringLiteral("optionCommandA"),
                                                      QStringLiteral("controlOptionCommandA"),
                                                      QStringLiteral("optionCommandR")};

    // overrides: key → text, usually from launchOverrides().
    AppPreferences(std::unique_ptr<PreferenceStore> store, QHash<QString, QString> overrides = {},
                   QObject* parent = nullptr);

    // The settings file; in QA mode memory over it. The application's launch arguments override.
    static AppPreferences& shared();
    // "-<key> <value>" pairs of the arguments (the first argument, the program, is skipped).
    static QHash<QString, QString> launchOverrides(const QStringList& arguments);

    bool showRecordingTime() const { return boolValue(showRecordingTimeKey, true); }
    bool showRecordingIndicator() const { return boolValue(showRecordingIndicatorKey, true); }
    bool showLevelMeters() const { return boolValue(showLevelMetersKey, true); }
    bool showMenuBar() const { return boolValue(showMenuBarKey, true); }
    double noticeTimeout() const { return doubleValue(noticeTimeoutKey, 8.0); }
    double textScale() const { return doubleValue(textScaleKey, 1.0); }
    int setupCompletedVersion() const;
    double manualSilenceMinutes() const { return doubleValue(manualSilenceMinutesKey, 15.0); }
    // One of shortcutRawValues; any other stored text reads as "optionCommandA".
    QString shortcut() const;
    bool systemNotificationsOnly() const { return boolValue(systemNotificationsOnlyKey, false); }
    double playbackRate() const { return doubleValue(playbackRateKey, 1.0); }

    void setShowRecordingTime(bool on) { setValue(showRecordingTimeKey, on); }
    void setShowRecordingIndicator(bool on) { setValue(showRecordingIndicatorKey, on); }
    void setShowLevelMeters(bool on) { setValue(showLevelMetersKey, on); }
    void setShowMenuBar(bool on) { setValue(showMenuBarKey, on); }
    void setNoticeTimeout(double seconds) { setValue(noticeTimeoutKey, seconds); }
    void setTextScale(double factor) { setValue(textScaleKey, factor); }
    void setSetupCompletedVersion(int version) { setValue(setupCompletedVersionKey, version); }
    void setManualSilenceMinutes(double minutes) { setValue(manualSilenceMinutesKey, minutes); }
    void setShortcut(const QString& raw) { setValue(shortcutKey, raw); }
    void setSystemNotificationsOnly(bool on) { setValue(systemNotificationsOnlyKey, on); }
    void setPlaybackRate(double rate) { setValue(playbackRateKey, rate); }

    // Any key of the same store (the system-audio evidence, remembered positions).
    std::optional<QVariant> value(const QString& key) const;
    void setValue(const QString& key, const std::optional<QVariant>& value);

signals:
    void changed();

private:
    bool boolValue(const QString& key, bool fallback) const;
    double doubleValue(const QString& key, double fallback) const;

    std::unique_ptr<PreferenceStore> store_;
    QHash<QString, QString> overrides_;
};

} // namespace corvane
