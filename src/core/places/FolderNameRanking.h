#pragma once
// The one order of folders for a typed folder name, shared by folder search (the Inbox's folder
// palette, the folder browser, the parent picker) and by the search beyond the index. It keeps
// the name of the suggestion rules it belongs with (`WhereItGoes::search`, reached through
// ranking/WhereItGoes.h too) but lives beside folder search, which the ranking folders come after.
//
// Stateless and pure (no disk, no throw); safe from any thread.

#include <cstddef>
#include <string_view>
#include <vector>

#include "model/FolderList.h"
#include "model/IndexedFolder.h"

namespace qv::WhereItGoes {

// At most `limit` of `folders`, best first, ranked by how well their names match `query`:
// name starts with it, a word of the name starts with it, the name holds it, the display path
// holds it; then more filings, shorter name, shallower path and localised name order decide.
// Folders that match in none of these ways are left out. Every folder returned is unchanged.
std::vector<IndexedFolder> search(std::string_view query, FolderList folders, std::size_t limit);

}  // namespace qv::WhereItGoes
