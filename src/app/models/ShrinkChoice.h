#pragma once
// The shrink menu of the settings: shrinking off, or one of four target sizes. The menu shows
// the controller's live choice, so it follows the Inbox's Shrink action too; a stored target
// outside the four sizes shows as the largest and is kept until the user picks an entry.
//
// Pure functions; safe from any thread.

#include <QString>

#include <array>
#include <vector>

namespace qv::ShrinkChoice {

// The target sizes offered, in megabytes, in menu order (after "Off", whose value is 0).
inline constexpr std::array<int, 4> sizes{1, 2, 5, 10};

// The value the menu shows: 0 while shrinking is off; else the target when it is one of `sizes`;
// else the largest size.
int shownValue(bool reduceSize, int targetMB);

// "Off" for 0, else "Under <n> MB".
QString label(int value);

// Every entry's value in menu order: 0 ("Off"), then `sizes`.
std::vector<int> values();

}  // namespace qv::ShrinkChoice
