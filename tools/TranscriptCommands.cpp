#include "tools/DevCommands.h"

#include "Support/QA/QAHooks.h"
#include "UI/Detail/TranscriptDocument.h"
#include "UI/Detail/TranscriptLayout.h"
#include "UI/Detail/TranscriptTextView.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>

namespace corvane::devtool {

namespace {

// The transcript of a file, or a message on stderr.
std::optional<CallTranscript> readTranscript(const QString& path, const char* command) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << command << ": cannot read " << path << "\n";
        return std::nullopt;
    }
    auto transcript = CallTranscript::decode(file.readAll());
    if (!transcript) {
        QTextStream(stderr) << command << ": " << transcript.error() << "\n";
        return std::nullopt;
    }
    return *transcript;
}

} // namespace

Registration transcriptLayoutCommand(
    "transcript-layout", "FILE [--scale N]  a transcript.json's gutter, named turns and ranges",
    [](const QStringList& args) {
        if (args.size() != 1 && !(args.size() == 3 && args[1] == "--scale")) {
            QTextStream(stderr) << "usage: corvane-devtool transcript-layout FILE [--scale 1|1.25|1.5|2]\n";
            return 64;
        }
        std::optional<TextScale> scale = TextScale::standard;
        if (args.size() == 3)
            if (auto number = QAHooks::number(args[2]))
                scale = TextScale::fromRaw(*number);
        if (!scale || (args.size() == 3 && !QAHooks::number(args[2]))) {
            QTextStream(stderr) << "transcript-layout: the scale is one of 1, 1.25, 1.5, 2\n";
            return 64;
        }
        const auto transcript = readTranscript(args[0], "transcript-layout");
        if (!transcript)
            return 1;
        const TranscriptLayout layout(*transcript, std::nullopt, *scale);
        QTextStream out(stdout);
        out << "gutter " << layout.gutterWidth << "\n";
        for (qsizetype i = 0; i < layout.ranges.size(); ++i)
            out << i << " " << (layout.namedTurns[i] ? "named" : "-") << " " << layout.ranges[i].position
                << "+" << layout.ranges[i].length << " " << layout.paragraphs[i].label << "\n";
        return 0;
    },
    Registration::Kind::draws);

Registration transcriptViewCommand(
    "transcript-view",
    "FILE [--seconds T] [--png OUT]  the transcript tab offscreen at 800x600, playhead at T",
    [](const QStringList& args) {
        if (args.isEmpty() || args.size() % 2 == 0) {
            QTextStream(stderr) << "usage: corvane-devtool transcript-view FILE [--seconds T] [--png OUT]\n";
            return 64;
        }
        double seconds = 0;
        QString png;
        for (int i = 1; i + 1 < args.size(); i += 2) {
            if (args[i] == "--seconds") {
                const auto number = QAHooks::number(args[i + 1]);
                if (!number || !(*number >= 0)) {
                    QTextStream(stderr) << "transcript-view: --seconds takes a time in seconds\n";
                    return 64;
                }
                seconds = *number;
            } else if (args[i] == "--png") {
                png = args[i + 1];
            } else {
                QTextStream(stderr)
                    << "usage: corvane-devtool transcript-view FILE [--seconds T] [--png OUT]\n";
                return 64;
            }
        }
        const auto transcript = readTranscript(args[0], "transcript-view");
        if (!transcript)
            return 1;
        TranscriptTextView::Inputs inputs;
        inputs.transcript = *transcript;
        inputs.audioAvailable = true;
        TranscriptTextView view(inputs);
        view.resize(800, 600);
        view.show();
        QApplication::processEvents();
        inputs.currentTime = seconds;
        inputs.isPlaying = true;
        view.update(inputs);
        QApplication::processEvents();
        QTextStream out(stdout);
        out << "turns " << view.document()->controller().turnCount() << ", playhead "
            << view.document()->controller().playhead().value_or(-1) << "\n";
        if (!png.isEmpty() && !view.grab().save(png)) {
            QTextStream(stderr) << "transcript-view: cannot write " << png << "\n";
            return 1;
        }
        return 0;
    },
    Registration::Kind::draws);

} // namespace corvane::devtool
