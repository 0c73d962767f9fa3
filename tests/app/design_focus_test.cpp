// Where a scrolling view goes to show the control that took the keyboard.

#include <gtest/gtest.h>

#include "design/FocusFollower.h"

namespace qv {
namespace {

TEST(FocusFollower, ScrollsJustFarEnoughToShowTheFocusedStretchWithinTheViewsBounds) {
    // A view 300 tall over content it may scroll from 0 to 900, a margin of 12.
    const FocusFollower::Span span{200, 300, 0, 900};
    const struct {
        const char* what;
        FocusFollower::Span span;
        qreal top, bottom;
        qreal expected;
    } cases[] = {
        {"shown whole: stays", span, 250, 300, 200},
        {"shown whole at the very edges: stays", span, 200, 500, 200},
        {"below: its bottom shows, with the margin", span, 520, 560, 560 + 12 - 300},
        {"partly below: the same", span, 480, 530, 530 + 12 - 300},
        {"above: its top shows, with the margin", span, 100, 140, 88},
        {"partly above: the same", span, 190, 230, 178},
        {"taller than the view, below: from its top", span, 600, 1000, 588},
        {"taller than the view, shown in part: from its top", span, 150, 700, 138},
        {"near the content's top: no further than the top", span, 5, 40, 0},
        {"near the content's end: no further than the end", span, 1180, 1195, 900},
        {"content shorter than the view: at its top", {0, 300, -10, -50}, 310, 320, -10},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(FocusFollower::followingY(c.span, c.top, c.bottom, 12), c.expected)
            << c.what;
    }
}

}  // namespace
}  // namespace qv
