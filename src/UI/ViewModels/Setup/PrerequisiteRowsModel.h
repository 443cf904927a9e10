#pragma once

#include "Platform/DesktopOpener.h"
#include "Support/Setup/ModelDownloadProgress.h"
#include "Support/Setup/PrerequisiteCheck.h"
#include "Support/Setup/PrerequisiteRow.h"
#include "Support/Setup/SetupFailure.h"
#include "Support/Setup/SetupService.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class FileChooser;

// The setup status list: which rows the setup service's state makes, the lines around them, the
// download progress of the models row, and what each row's button does. The widgets that draw
// it forward every press here. Main thread only.
class PrerequisiteRowsModel : public QObject {
    Q_OBJECT

public:
    // The whole list (setup's last page, the Transcription tab) or the summary service's rows
    // without those the Summary tab shows as fields of its own.
    enum class Selection { all, summary };

    // The setup service's published state.
    struct Snapshot {
        QList<PrerequisiteCheck> checks;
        bool checking = false;
        bool downloading = false;
        bool paused = false;
        std::optional<SetupFailure> failure;
        ModelDownloadProgress progress;
    };

    struct Services {
        std::function<Snapshot()> read;
        // Calls back on every change of the service's state until the connection is broken.
        std::function<QMetaObject::Connection(std::function<void()> changed)> subscribe;
        std::function<void(bool force)> refresh;
        std::function<void()> download;
        std::function<void()> pause;
        std::function<void(SetupService::LoginTool)> login;
        std::function<void(std::optional<SetupFailure>)> setFailure;
        // Writes binaries.<key> = path into config.json; the completion gets the write's error.
        std::function<void(const QString& key, const QString& path,
                           std::function<void(std::optional<QString> error)>)>
            writeBinary;
        std::function<void(const QString& text, const QString& describedAs)> copy;
        // Both ask first whether Corvane may leave itself.
        std::function<bool(const QUrl&)> openExternally;
        std::function<bool(SettingsPane)> openSettings;
        // The engine chooser; null: none offered.
        std::shared_ptr<FileChooser> chooser;
        std::function<bool()> qaMode;
        std::function<void(const QString& line)> log;
        // Where logs/setup.log lives.
        QString home;
    };

    // Everything over the application's setup service, config.json, clipboard, opener and log.
    static Services over(SetupService& service, std::shared_ptr<FileChooser> chooser);

    PrerequisiteRowsModel(Services services, Selection selection = Selection::all, QObject* parent = nullptr);
    ~PrerequisiteRowsModel() override;

    Selection selection() const { return selection_; }
    Snapshot snapshot() const;

    // "Checking setup…": only while the first check runs.
    bool showsCheckingLine() const;
    QList<PrerequisiteRow> rows() const;
    // The failure under the rows, with "Show Setup Log"; none while the models row shows it.
    std::optional<QString> failureLine() const;
    bool showsCheckAgain() const { return selection_ == Selection::all; }
    bool checkAgainEnabled() const;

    // The models row's progress line: a bar's fraction when the size is known, and its text.
    struct Progress {
        std::optional<double> fraction;
        QString text;
        bool operator==(const Progress&) const = default;
    };
    Progress progress() const;
    static Progress progress(const ModelDownloadProgress& progress);

    // A byte count from the tool's lines as a whole number: NaN and negative counts are 0, counts
    // beyond 64 bits the largest one.
    static qint64 byteCount(double bytes);
    // The count as the file manager writes sizes.
    static QString bytes(double bytes);
    // A row's button title, localized.
    static QString buttonTitle(const PrerequisiteRow::Action& action);

    // --- what the buttons do ---
    void perform(const PrerequisiteRow::Action& action);
    void checkAgain();
    void showSetupLog();
    void chooseEngine(const QString& binary);

public slots:
    // The setup service published new state.
    void sourceChanged();

signals:
    void changed();

private:
    Services services_;
    Selection selection_;
    QMetaObject::Connection subscription_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace corvane
