#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace corvane {

// One inotify instance read through the event loop of the thread that opened it. Events are
// handed over in a queued call, so a handler may destroy the instance; nothing arrives after that.
class Inotify : public QObject {
    Q_OBJECT
public:
    struct Event {
        int watch = -1;
        std::uint32_t mask = 0;
        QString name;
    };
    using Handler = std::function<void(const std::vector<Event>&)>;

    // Absent when no instance can be created.
    static std::unique_ptr<Inotify> open(Handler handler);
    ~Inotify() override;

    // A watch descriptor (the same one again for a path already watched), or -1 with errno set.
    int add(const QString& path, std::uint32_t mask);
    void remove(int watch);

private:
    Inotify(int fd, Handler handler);
    void readAvailable();
    void deliver();

    int fd_;
    Handler handler_;
    QSocketNotifier* notifier_;
    std::vector<Event> pending_;
    bool deliveryQueued_ = false;
};

} // namespace corvane
