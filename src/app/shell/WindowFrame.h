#pragma once
// Where a window opens: the frame it had when it was last moved or resized, kept in the
// preferences under the window's own name (Preferences::windowFrame), or centred at its first
// size. A saved frame that no
// longer lies on any screen (a monitor was unplugged) is not used.
//
// Thread rules: pure; any thread.

#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

namespace qv {

namespace windowFrame {

// The name the main window's frame is kept under.
inline constexpr const char* mainWindowKey = "WendixMainWindow2";

// The frame a window of `size` (at least `minimum`) opens in: `saved`, grown to `minimum`, when
// at least a 40-pixel square of its top edge's middle lies on one of `screens`; otherwise `size`
// centred in `primary`.
QRect place(const std::optional<QRect>& saved, QSize size, QSize minimum,
            const QList<QRect>& screens, const QRect& primary);

}  // namespace windowFrame
}  // namespace qv
