#pragma once
// Makes the QML module Quorvantel.Design usable by an engine: its C++ types registered and its
// QML files found. Call on the main thread before the engine loads anything that imports it.

class QQmlEngine;

namespace qv {

void registerDesignModule(QQmlEngine& engine);

}  // namespace qv
