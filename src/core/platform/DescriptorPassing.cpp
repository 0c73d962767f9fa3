/*
 * Wraps sendmsg and recvmsg so that one message carries bytes together with an SCM_RIGHTS control
 * block of descriptors. The sending side builds that block and the receiving side takes it apart;
 * both repeat the call when a signal interrupts it. No state is kept between calls: the sender
 * only borrows the descriptors it is given, while the receiver hands its caller ownership of those
 * that arrive.
 */
#include "platform/DescriptorPassing.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace qv::DescriptorPassing {

bool send(int socket, std::string_view bytes, const std::vector<int>& descriptors) {
    iovec data{const_cast<char*>(bytes.data()), bytes.size()};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    const std::size_t descriptorBytes = descriptors.size() * sizeof(int);
    // CMSG_SPACE counts the padding after the data, CMSG_LEN does not: for one descriptor on
    // 64-bit Linux the buffer is 24 bytes and cmsg_len is 20.
    std::vector<char> control(descriptors.empty() ? 0 : CMSG_SPACE(descriptorBytes));
    if (!descriptors.empty()) {
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(descriptorBytes);
        std::memcpy(CMSG_DATA(header), descriptors.data(), descriptorBytes);
    }
    ssize_t sent = -1;
    do {
        sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(bytes.size());
}

std::optional<Received> receive(int socket, std::size_t maxBytes, std::size_t maxDescriptors) {
    Received received;
    received.bytes.resize(maxBytes);
    iovec data{received.bytes.data(), received.bytes.size()};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    std::vector<char> control(CMSG_SPACE(maxDescriptors * sizeof(int)));
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    ssize_t got = -1;
    do {
        got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    // Zero is taken to mean that the peer has closed, which is why `send` must not be given empty
    // bytes.
    if (got <= 0) return std::nullopt;
    // Each descriptor gets an owner before the truncation check below, so that the early return
    // there closes what arrived.
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t index = 0; index < count; ++index) {
            int descriptor = -1;
            std::memcpy(&descriptor, CMSG_DATA(header) + index * sizeof(int), sizeof(int));
            received.descriptors.emplace_back(descriptor);
        }
    }
    if ((message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) return std::nullopt;
    received.bytes.resize(static_cast<std::size_t>(got));
    return received;
}

}  // namespace qv::DescriptorPassing
