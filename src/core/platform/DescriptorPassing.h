#pragma once
// Datagrams with open descriptors attached, over a local sequenced-packet socket: how the engine
// hands a job's files to its reading process and receives the handle of the process that runs
// it. Safe from any thread for distinct sockets; several threads may send on one socket at once
// (each datagram arrives whole). Nothing throws but std::bad_alloc.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/FileDescriptor.h"

namespace qv::DescriptorPassing {

// Sends `bytes` (not empty) as one datagram carrying copies of `descriptors`. False when the
// socket refused it (the peer is gone, for one); never raises SIGPIPE.
bool send(int socket, std::string_view bytes, const std::vector<int>& descriptors);

struct Received {
    std::string bytes;
    std::vector<FileDescriptor> descriptors;  // close-on-exec, in the order sent
};

// Waits for one datagram of at most `maxBytes` carrying at most `maxDescriptors`. None when the
// peer has closed its end, on an error, or when the datagram or its descriptors did not fit
// (whatever arrived is closed).
std::optional<Received> receive(int socket, std::size_t maxBytes, std::size_t maxDescriptors);

}  // namespace qv::DescriptorPassing
