/*
 * Maps the stored shrink settings to a menu value and menu values to their labels, with 0 standing
 * for shrinking off.
 */
#include "models/ShrinkChoice.h"

#include <algorithm>

namespace qv::ShrinkChoice {

int shownValue(bool reduceSize, int targetMB) {
    if (!reduceSize) return 0;
    // With shrinking on, a target of 5 is returned as it is, while 3 is not in `sizes` and falls
    // through to 10.
    if (std::find(sizes.begin(), sizes.end(), targetMB) != sizes.end()) return targetMB;
    return sizes.back();
}

QString label(int value) {
    if (value <= 0) return QStringLiteral("Off");
    return QStringLiteral("Under %1 MB").arg(value);
}

std::vector<int> values() {
    std::vector<int> list{0};
    list.insert(list.end(), sizes.begin(), sizes.end());
    return list;
}

}  // namespace qv::ShrinkChoice
