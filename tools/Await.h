#pragma once

#include <QEventLoop>

#include <functional>
#include <optional>
#include <utility>

namespace corvane::devtool {

// Starts work that answers through a callback on the main thread and runs the event loop until
// it has answered; an answer given at once skips the loop.
template <class T> T await(const std::function<void(std::function<void(T)>)>& begin) {
    std::optional<T> result;
    QEventLoop loop;
    begin([&](T value) {
        result = std::move(value);
        loop.quit();
    });
    if (!result)
        loop.exec();
    return std::move(*result);
}

} // namespace corvane::devtool
