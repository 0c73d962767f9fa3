#pragma once
// Freshness tickets: what a background result belongs to, and whether it still does when it
// arrives. The owner keeps one Freshness per kind of subject (the current file; later the search
// text): it renews it whenever the subject changes or must be read anew, hands a ticket to each
// job, and publishes a result only while its ticket still holds. Renewing with an unchanged key
// still invalidates the tickets handed out before (a file rewritten at the same path is read
// again, never published from its first read). Owner's thread only.

#include <cstdint>
#include <utility>

namespace qv {

template <typename Key>
class Freshness {
public:
    struct Ticket {
        Key key{};
        std::uint64_t revision = 0;
        bool operator==(const Ticket&) const = default;
    };

    // Makes `key` the current subject under a new revision.
    void renew(Key key) { current_ = Ticket{std::move(key), ++lastRevision_}; }
    // The ticket of the current subject.
    const Ticket& ticket() const { return current_; }
    // True while `ticket` is the current subject's ticket.
    bool holds(const Ticket& ticket) const { return ticket == current_; }

private:
    Ticket current_{};
    std::uint64_t lastRevision_ = 0;
};

}  // namespace qv
