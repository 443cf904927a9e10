#pragma once

#include "Platform/WindowActivator.h"

#include <QStringList>

namespace corvane {

// Records each call as "beforeMap <id> <token>", "activate <id> <token>", "startupComplete <token>".
class SimWindowActivator final : public WindowActivator {
public:
    void beforeMap(quint64 windowId, const QString& token) override {
        calls << QStringLiteral("beforeMap %1 %2").arg(windowId).arg(token);
    }
    void activate(quint64 windowId, const QString& token) override {
        calls << QStringLiteral("activate %1 %2").arg(windowId).arg(token);
    }
    void startupComplete(const QString& token) override {
        calls << QStringLiteral("startupComplete ") + token;
    }

    QStringList calls;
};

} // namespace corvane
