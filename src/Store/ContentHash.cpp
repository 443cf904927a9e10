#include "Store/ContentHash.h"

#include <bit>
#include <cstring>

namespace corvane::ContentHash {

namespace {
constexpr std::uint64_t prime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t prime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t prime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t prime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t prime5 = 0x27D4EB2F165667C5ULL;

template <class T> T readLittle(const unsigned char* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native == std::endian::big)
        value = std::byteswap(value);
    return value;
}

std::uint64_t read64(const unsigned char* p) {
    return readLittle<std::uint64_t>(p);
}

std::uint32_t read32(const unsigned char* p) {
    return readLittle<std::uint32_t>(p);
}

std::uint64_t round(std::uint64_t accumulator, std::uint64_t input) {
    accumulator += input * prime2;
    accumulator = std::rotl(accumulator, 31);
    return accumulator * prime1;
}

std::uint64_t merge(std::uint64_t accumulator, std::uint64_t lane) {
    accumulator ^= round(0, lane);
    return accumulator * prime1 + prime4;
}
} // namespace

std::uint64_t of(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = std::uint64_t(bytes.size());
    const unsigned char* const end = p + size;
    std::uint64_t hash;
    if (size >= 32) {
        std::uint64_t lanes[4] = {prime1 + prime2, prime2, 0, 0 - prime1};
        const unsigned char* const limit = end - 32;
        do {
            for (std::uint64_t& lane : lanes) {
                lane = round(lane, read64(p));
                p += 8;
            }
        } while (p <= limit);
        hash = std::rotl(lanes[0], 1) + std::rotl(lanes[1], 7) + std::rotl(lanes[2], 12) +
               std::rotl(lanes[3], 18);
        for (std::uint64_t lane : lanes)
            hash = merge(hash, lane);
    } else {
        hash = prime5;
    }
    hash += size;
    for (; p + 8 <= end; p += 8)
        hash = std::rotl(hash ^ round(0, read64(p)), 27) * prime1 + prime4;
    if (p + 4 <= end) {
        hash = std::rotl(hash ^ (std::uint64_t(read32(p)) * prime1), 23) * prime2 + prime3;
        p += 4;
    }
    for (; p < end; ++p)
        hash = std::rotl(hash ^ (*p * prime5), 11) * prime1;
    hash ^= hash >> 33;
    hash *= prime2;
    hash ^= hash >> 29;
    hash *= prime3;
    hash ^= hash >> 32;
    return hash;
}

} // namespace corvane::ContentHash
