#pragma once
// Makes the application's QML module Quorvantel (its views and the C++ view models they create)
// and the design system's module usable by an engine. Call on the main thread before the engine
// loads anything of them.

class QQmlEngine;

namespace qv {

void registerAppQmlModule(QQmlEngine& engine);

}  // namespace qv
