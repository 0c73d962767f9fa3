#include "places/FolderOrder.h"

#include <algorithm>

#include "support/Text.h"

namespace qv::FolderOrder {

bool precedes(std::string_view a, std::string_view b) {
    return Text::compareLocalized(a, b) < 0;
}

std::vector<IndexedFolder> alphabetical(std::vector<IndexedFolder> folders) {
    std::stable_sort(folders.begin(), folders.end(),
                     [](const IndexedFolder& a, const IndexedFolder& b) {
                         const int byKey = Text::compareLocalized(a.shownName(), b.shownName());
                         if (byKey != 0) return byKey < 0;
                         return precedes(a.displayPath, b.displayPath);
                     });
    return folders;
}

}  // namespace qv::FolderOrder
