#pragma once

#include "Support/Config/ConfigError.h"

#include <QObject>
#include <QString>

#include <expected>
#include <optional>

namespace corvane {

// The published outcome of the last configuration write, for the settings window. Main thread only.
class ConfigWriteStatus : public QObject {
    Q_OBJECT
public:
    static ConfigWriteStatus& shared();

    // The description of the last failed write; absent after one that succeeded.
    const std::optional<QString>& error() const { return error_; }

    void record(const std::expected<void, CorvaneConfig::Error>& result);

signals:
    void errorChanged();

private:
    ConfigWriteStatus() = default;
    std::optional<QString> error_;
};

} // namespace corvane
