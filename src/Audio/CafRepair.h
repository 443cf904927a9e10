#pragma once

#include <QString>

#include <cstdint>
#include <expected>

namespace corvane {

// Mends a track that its recorder could not close (a crash, kill -9, power loss): the data
// chunk's size is rewritten from the file's length, and a trailing partial frame is cut off.
// A well-formed file is left as it is.
namespace CafRepair {

struct Result {
    std::int64_t frames = 0; // audio frames the file holds afterwards
    bool rewrote = false;    // whether the file was changed

    bool operator==(const Result&) const = default;
};

// Fails, changing nothing, when the file cannot be opened or is not a CAF file with a data chunk.
std::expected<Result, QString> repair(const QString& path);

} // namespace CafRepair

} // namespace corvane
