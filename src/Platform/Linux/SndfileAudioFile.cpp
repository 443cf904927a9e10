#include "Platform/Linux/SndfileAudioFile.h"

#include <QFile>
#include <QFileInfo>

#include <sndfile.h>

namespace corvane {

namespace {

class SndfileFile final : public AudioFile {
public:
    SndfileFile(SNDFILE* handle, const SF_INFO& info) : handle_(handle), info_(info) {}
    ~SndfileFile() override { sf_close(handle_); }

    std::int64_t frames() const override { return info_.frames; }
    double sampleRate() const override { return info_.samplerate; }
    int channels() const override { return info_.channels; }

    std::expected<void, QString> seek(std::int64_t frame) override {
        if (frame < 0 || frame > info_.frames)
            return std::unexpected(QStringLiteral("The position is outside the file"));
        if (sf_seek(handle_, frame, SEEK_SET) < 0)
            return std::unexpected(errorText());
        return {};
    }

    std::expected<std::vector<float>, QString> read(std::int64_t count) override {
        std::vector<float> samples(std::size_t(std::max<std::int64_t>(0, count)) *
                                   std::size_t(info_.channels));
        const sf_count_t got = sf_readf_float(handle_, samples.data(), count);
        if (got < 0 || (got == 0 && count > 0 && sf_error(handle_) != SF_ERR_NO_ERROR))
            return std::unexpected(errorText());
        samples.resize(std::size_t(got) * std::size_t(info_.channels));
        return samples;
    }

private:
    QString errorText() const {
        const char* text = sf_strerror(handle_);
        return text && *text ? QString::fromUtf8(text) : QStringLiteral("The file could not be read");
    }

    SNDFILE* handle_;
    SF_INFO info_;
};

} // namespace

std::expected<std::unique_ptr<AudioFile>, QString> SndfileAudioFile::open(const QString& path) {
    SF_INFO info{};
    SNDFILE* handle = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!handle) {
        // For bytes it cannot parse libsndfile may report a stale system error ("No such file or
        // directory" for a file that is there); say what the file is instead.
        const int error = sf_error(nullptr);
        if (!QFileInfo::exists(path))
            return std::unexpected(QStringLiteral("the file is missing"));
        if (error == SF_ERR_SYSTEM || error == SF_ERR_UNRECOGNISED_FORMAT || error == SF_ERR_MALFORMED_FILE)
            return std::unexpected(QStringLiteral("the file is damaged or is not audio"));
        return std::unexpected(QString::fromUtf8(sf_strerror(nullptr)));
    }
    if (info.frames <= 0 || info.samplerate <= 0 || info.channels <= 0) {
        sf_close(handle);
        return std::unexpected(QStringLiteral("The file holds no audio"));
    }
    // Floats come out in -1…1 whatever the file's format.
    sf_command(handle, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    return std::make_unique<SndfileFile>(handle, info);
}

} // namespace corvane
