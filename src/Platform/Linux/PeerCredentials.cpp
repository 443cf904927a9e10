#include "Platform/PeerCredentials.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace corvane::PeerCredentials {

std::optional<qint64> peerUserId(qintptr socketDescriptor) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof(credentials))
        return std::nullopt;
    return qint64(credentials.uid);
}

qint64 currentUserId() {
    return qint64(getuid());
}

} // namespace corvane::PeerCredentials
