#pragma once

#include <QByteArrayView>

#include <cstdint>

namespace corvane {

// A fast 64-bit hash of file contents (XXH64 with seed 0): the same on every machine and every run,
// so that a stored hash still tells an unchanged file after the folder was copied elsewhere. Not
// for anything an adversary chooses.
namespace ContentHash {

std::uint64_t of(QByteArrayView bytes);

} // namespace ContentHash

} // namespace corvane
