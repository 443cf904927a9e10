// Plays a call's audio through the call detail's player and the sound server, to hear the rates
// and the channel choices.
#include "tools/DevCommands.h"

#include "Platform/AudioEngine.h"
#include "Support/App/AppPreferences.h"
#include "Support/Foundation/TimerScheduler.h"
#include "UI/ViewModels/Detail/AudioPlayerModel.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cmath>

namespace corvane::devtool {

namespace {

int play(const QStringList& args) {
    QString path;
    float rate = 1;
    auto channel = AudioPlayerModel::Channel::both;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--rate") && hasValue) {
            bool ok = false;
            rate = args[++i].toFloat(&ok);
            if (!ok || !std::isfinite(rate) || rate <= 0)
                return usage();
        } else if (arg == QLatin1String("--hear") && hasValue) {
            const QString hear = args[++i];
            if (hear == QLatin1String("you"))
                channel = AudioPlayerModel::Channel::microphone;
            else if (hear == QLatin1String("call"))
                channel = AudioPlayerModel::Channel::call;
            else if (hear != QLatin1String("both"))
                return usage();
        } else if (path.isEmpty() && !arg.startsWith(QLatin1String("--"))) {
            path = arg;
        } else {
            return usage();
        }
    }
    if (path.isEmpty())
        return usage();
    // A call folder plays its archive.
    if (QFileInfo(path).isDir())
        path += QStringLiteral("/audio.ogg");

    QTextStream out(stdout);
    auto engine = AudioEngine::system();
    AppPreferences preferences(PreferenceStore::memory());
    AudioPlayerModel player(*engine, preferences, TimerScheduler::main());
    player.load(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    if (player.error()) {
        QTextStream(stderr) << *player.error() << "\n";
        return 1;
    }
    player.setRate(rate);
    player.setChannel(channel);
    out << "playing " << player.duration() << " s, " << player.channelCount() << " channels, rate " << rate
        << "\n";
    out.flush();
    double printed = -1;
    QObject::connect(&player.position(), &PlaybackPosition::secondsChanged, [&](double seconds) {
        if (std::floor(seconds) > printed) {
            printed = std::floor(seconds);
            out << "at " << printed << " s\n";
            out.flush();
        }
    });
    QObject::connect(&player, &AudioPlayerModel::changed, [&] {
        if (player.error()) {
            QTextStream(stderr) << *player.error() << "\n";
            QCoreApplication::exit(1);
        } else if (!player.isPlaying()) {
            QCoreApplication::exit(0);
        }
    });
    player.togglePlayback();
    if (!player.isPlaying()) {
        QTextStream(stderr) << player.error().value_or(QStringLiteral("Nothing to play")) << "\n";
        return 1;
    }
    const int status = QCoreApplication::exec();
    out << "ended at " << player.position().seconds() << " s\n";
    return status;
}

Registration playCommand("play", "CALLFOLDER|FILE [--rate R] [--hear both|you|call]  play a call's audio",
                         play);

} // namespace

} // namespace corvane::devtool
