#pragma once

// A private sound server for one test: PulseAudio, or PipeWire with its pulse server, in a
// temporary runtime folder, with a "speakers" null sink as the default sink and a "mic" source fed
// by the "micsink" null sink. Fake call apps are paplay/parecord with application properties.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <expected>
#include <memory>
#include <vector>

namespace corvane::test {

enum class SoundServerKind { pulseAudio, pipeWire };

const char* soundServerName(SoundServerKind kind);

// A child that talks to the server (paplay, parecord); killed when dropped.
class SoundClient {
public:
    explicit SoundClient(std::unique_ptr<QProcess> process) : process_(std::move(process)) {}
    ~SoundClient();
    void stop();
    // Asks it to end (SIGTERM), so that a recording closes its file; kills it when it does not.
    void finish();
    bool isRunning() const;
    QString errors();

private:
    std::unique_ptr<QProcess> process_;
};

struct FakeApp {
    QString applicationID;
    QString binary;
    // Several clients with one process id form one audio process, as a real call app would.
    QString processID;
};

class PulseServer {
public:
    // Starts the server and waits until it answers; a failure says what went wrong.
    static std::expected<std::unique_ptr<PulseServer>, QString> start(SoundServerKind kind);
    ~PulseServer();

    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    SoundServerKind kind() const { return kind_; }
    // The address clients use, "unix:<socket>".
    QString address() const { return address_; }
    // Points this process's libpulse clients at the server (PULSE_SERVER, no autospawn).
    void exportToEnvironment() const;
    // Ends the server at once, as a crash would.
    void kill();
    // Starts it again at the same address, with the same devices.
    std::expected<void, QString> restart();

    // Runs pactl against the server; its standard output, or an error.
    std::expected<QString, QString> pactl(const QStringList& args) const;

    // Plays a sine tone on a sink (the default sink when empty) for the given seconds.
    std::unique_ptr<SoundClient> playTone(const FakeApp& app, double hz, double seconds = 30,
                                          const QString& sink = {}, double amplitude = 0.5);
    // Plays a sound file on a sink (the default sink when empty).
    std::unique_ptr<SoundClient> playFile(const FakeApp& app, const QString& file, const QString& sink = {});
    // Holds a source (the default source when empty), discarding what it records.
    std::unique_ptr<SoundClient> holdSource(const FakeApp& app, const QString& source = {});
    // What the microphone hears: a tone played into "micsink".
    std::unique_ptr<SoundClient> feedMicrophone(double hz, double seconds = 30);
    // Records what a sink plays (the default "speakers") into a WAV file, until stopped.
    std::unique_ptr<SoundClient> recordSink(const QString& file,
                                            const QString& sink = QStringLiteral("speakers"));

    QString folder() const { return dir_.path(); }
    // The pid of the sound server that clients talk to (benchmarks measure it); 0 when none runs.
    qint64 serverPid() const { return daemons_.empty() ? 0 : daemons_.back()->processId(); }
    // Every process of the server: PulseAudio, or PipeWire with its session manager and pulse
    // server (not the bus they share).
    std::vector<qint64> serverPids() const;
    // The environment of a client of this server, for a child started elsewhere.
    QProcessEnvironment environment() const;

private:
    explicit PulseServer(SoundServerKind kind);
    std::expected<void, QString> launch();
    std::expected<void, QString> waitUntilAnswering();
    std::expected<void, QString> addDevices();
    std::unique_ptr<QProcess> spawn(const QString& program, const QStringList& args, const QString& logName);
    std::unique_ptr<SoundClient> client(const QString& program, const QStringList& args);

    SoundServerKind kind_;
    QTemporaryDir dir_;
    QString runtimeDir_;
    QString address_;
    QString dbusAddress_;
    std::vector<std::unique_ptr<QProcess>> daemons_;
    int toneCount_ = 0;
};

// Writes a stereo 48 kHz WAV file with a sine tone.
bool writeToneFile(const QString& path, double hz, double seconds, double amplitude = 0.5);

// The frequency with the most energy in a mono file, from 50 Hz to 4 kHz in 10 Hz steps; 0 when the
// file is unreadable or silent.
double dominantFrequency(const QString& path, double fromSeconds = 0, double seconds = 1e9);
// The largest absolute sample value of a stretch of a file (0 ... 1) and the file's length.
struct FileSummary {
    double peak = 0;
    double seconds = 0;
    bool readable = false;
};
FileSummary summarizeAudioFile(const QString& path, double fromSeconds = 0, double seconds = 1e9);
// How long the file is louder than the level, in 10 ms windows.
double loudSeconds(const QString& path, double level);

} // namespace corvane::test
