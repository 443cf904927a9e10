#pragma once

#include "Support/Config/ConfigWriter.h"
#include "Support/Config/CorvaneConfig.h"
#include "Support/Desktop/HotKey.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace corvane {

// The user's answer to "Take notes for this call?".
struct PromptDecision {
    enum class Kind { record, decline };
    Kind kind = Kind::decline;
    bool always = false;

    static PromptDecision record(bool always) { return {Kind::record, always}; }
    static PromptDecision decline() { return {}; }
    // "record", "record always" or "decline".
    QString describe() const;
    bool operator==(const PromptDecision&) const = default;
};

// Acts on call prompt decisions and on "Always take notes". Main thread only.
class CallPrompt : public QObject {
    Q_OBJECT

public:
    // What the decisions reach of the application model.
    struct Host {
        std::function<void(const QString& appID)> withdrawCallDetected;
        std::function<bool(const WatchedApp& app)> isInCall; // in a call or cooling down
        std::function<bool()> isRecording;
        std::function<bool()> gateIsOpen;
        std::function<void(const WatchedApp& app)> startRecording; // entry "the call prompt"
        std::function<QList<WatchedApp>()> watchedApps;
        std::function<void(const QList<WatchedApp>& apps)> publishWatchedApps;
        std::function<void()> reloadConfig;
        QString configPath = CorvanePaths::configFile();
        CorvaneConfig::Validator validate = CorvaneConfig::validateWithEmbeddedCLI;
    };

    explicit CallPrompt(Host host, QObject* parent = nullptr);

    // The handler of one prompt for the app; does nothing once this object is gone.
    std::function<void(PromptDecision)> handlerFor(const WatchedApp& app);
    void decide(const WatchedApp& app, PromptDecision decision);

    // Writes autoRecord into config.json and marks the in-memory list at once; a failed write
    // reloads the configuration, which puts the mark back as the file has it.
    void setAutoRecord(bool autoRecord, const WatchedApp& app);

    // What the screen reader says when a prompt shows.
    static QString announcement(const QString& appName, HotKey::Shortcut shortcut, bool mirrorDelivered,
                                const std::function<QString(const QString&)>& localize);

private:
    Host host_;
};

} // namespace corvane
