#pragma once

#include "Store/CallAudioSource.h"
#include "UI/ViewModels/Detail/CallDetailActions.h"

#include <QObject>
#include <QString>

#include <optional>

namespace corvane {

// The call detail's hold on its audio: what it reads of the player and what it asks of it. The
// detail's own player sits behind it, and tests put a stepped stand-in there.
class DetailPlayback : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool hasFile() const = 0;
    virtual bool isPlaying() const = 0;
    virtual double duration() const = 0;
    virtual double seconds() const = 0;
    virtual std::optional<QString> error() const = 0;
    virtual float rate() const = 0;
    virtual void setRate(float rate) = 0;
    virtual PlaybackChannel channel() const = 0;
    virtual void setChannel(PlaybackChannel channel) = 0;

    // Loading the open file again does nothing; none unloads.
    virtual void load(const std::optional<CallAudioSource>& source) = 0;
    // Nothing without a file; pauses a playing player, else plays.
    virtual void togglePlayback() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // Clamped into the file; andPlay false keeps the play state.
    virtual void seek(double seconds, bool andPlay) = 0;

signals:
    // Anything but the position.
    void changed();
    void positionChanged(double seconds);
};

} // namespace corvane
