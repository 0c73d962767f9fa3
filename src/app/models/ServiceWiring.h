#pragma once
// How a view model takes the services it reads: each one is a typed property that QML or a test
// sets, one at a time and in any order. The model follows its services once all are set (until
// then it shows none of their state and its actions do nothing). Main thread, as the models.

#include <QPointer>

namespace qv {

// Gives `slot` the service `service` when it holds another: `unwire` runs first, while the services
// before are still in place (it undoes what `wire` connected), then the slot changes and `wire`
// runs (it connects and reads when every service is set now, and announces the change). Nothing
// when the slot holds `service` already.
template <typename Service, typename Unwire, typename Wire>
void replaceService(QPointer<Service>& slot, Service* service, Unwire unwire, Wire wire) {
    if (slot == service) return;
    unwire();
    slot = service;
    wire();
}

}  // namespace qv
