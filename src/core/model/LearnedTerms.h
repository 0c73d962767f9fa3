#pragma once
// The layout of a folder's profile text: the indexed part (written by the folder indexer), then
// `separator` and the learned part (groups of terms from documents filed there, oldest first,
// neighbouring groups separated by `separator`). The first `separator` in a profile is the
// boundary. A profile with a learned part is at most `limit` characters (user-perceived); the
// oldest learned text is cut first, and an indexed part that leaves no room stands alone.
//
// Pure functions on UTF-8 text, safe from any thread; none fails.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv::LearnedTerms {

// " . ": the boundary between indexed and learned part, and between learned groups.
inline constexpr std::string_view separator = " . ";

// The longest profile (in characters) a learned part may be written into.
inline constexpr std::size_t limit = 1500;

// The learned part, spaces and tabs trimmed at both ends; none when the profile has no
// separator or nothing but blanks follows it.
std::optional<std::string> learned(std::string_view profile);

// The text before the first separator, untrimmed; the whole profile when there is none.
std::string indexed(std::string_view profile);

// The profile with `terms` appended as the newest learned group, cut to `limit` characters by
// dropping the oldest learned characters; the indexed part alone when nothing learned remains or
// it leaves no room.
std::string adding(std::string_view terms, std::string_view profile);

// `freshIndexed` (used as is) followed by the learned part of `oldProfile`, cut like `adding`;
// `freshIndexed` unchanged when the old profile has no learned part or no room is left.
std::string carry(std::string_view oldProfile, std::string_view freshIndexed);

}  // namespace qv::LearnedTerms
