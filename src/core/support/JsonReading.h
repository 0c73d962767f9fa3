#pragma once
// Reading JSON that comes from outside (the settings file, other programs' settings, a hosted
// service's answer) with its nesting bounded. The parser itself keeps its own stack on the heap,
// but copying, writing or walking a value recurses once per level, so a small text nested a
// hundred thousand deep would overflow the thread's stack later on. No text the system reads
// nests anywhere near `maxDepth`.
//
// Pure; safe from any thread.

#include <nlohmann/json.hpp>
#include <string_view>

namespace qv::JsonReading {

// The deepest nesting of arrays and objects accepted; a top-level array or object is level 1.
inline constexpr int maxDepth = 64;

// The value of `text`. Throws nlohmann::json::parse_error (the reader's own error) when the text
// is not JSON or nests deeper than `maxDepth`.
nlohmann::json parse(std::string_view text);

// The value of `text`, or a discarded value (`is_discarded()`) where `parse` would throw. Never
// throws.
nlohmann::json parseOrDiscard(std::string_view text);

}  // namespace qv::JsonReading
