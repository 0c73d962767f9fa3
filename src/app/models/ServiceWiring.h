#pragma once
// How a view model takes the services it reads: each one is a typed property that QML or a test
// sets, one at a time and in any order. The model follows its services once all are set (until
// then it shows none of their state and its actions do nothing). Main thread, as the models.
//
// A model declares `friend struct ServiceWiring;` and has two private members: `unwire()`, which
// undoes what `wire()` connected, and `wire()`, which connects and reads when every service is set
// and announces the change.

#include <QPointer>

namespace qv {

struct ServiceWiring {
    // Gives `model`'s `slot` the value `value` when it holds another: `unwire` runs first, while
    // the value before is still in place, then the slot changes and `wire` runs. Nothing when the
    // slot holds `value` already. The slot is a service (a `QPointer`) or a plain setting of the
    // model that changes what it follows (whether its view shows, say).
    template <typename Slot, typename Value, typename Model>
    static void replace(Slot& slot, Value value, Model& model) {
        if (slot == value) return;
        model.unwire();
        slot = value;
        model.wire();
    }
};

}  // namespace qv
