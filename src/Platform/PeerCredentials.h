#pragma once

#include <QtGlobal>

#include <optional>

namespace corvane::PeerCredentials {

// The user id of the process at the other end of a connected local socket, as the kernel tells
// it; absent when it cannot be told (then the peer is not trusted).
std::optional<qint64> peerUserId(qintptr socketDescriptor);

// This process's real user id.
qint64 currentUserId();

} // namespace corvane::PeerCredentials
