#pragma once
// The moment the user comes back to the application (it becomes the active application), when
// views check again what can change behind its back without a signal: files moved by hand, an
// access right granted in the system's settings.
//
// Thread rules: main thread.

#include <QObject>

#include <functional>

namespace qv {

// Calls `react` each time the application becomes active, until `receiver` goes; nothing when
// there is no GUI application.
void onApplicationActive(QObject* receiver, std::function<void()> react);

}  // namespace qv
