#pragma once
// What the user is told when the folder cap cut places short: per place, what of it the index
// holds and what it leaves out. Said once in Settings › Folders, and where the user looks for a
// folder that is missing: a search of the folder palette that finds nothing.
//
// Pure; main thread (the texts are Qt strings).

#include <QString>

#include <cstddef>
#include <vector>

#include "model/CloudRoot.h"
#include "places/IndexWork.h"

namespace qv::FolderCapTexts {

// A number of folders as the texts write it: "20,000".
QString folderCount(std::size_t count);

// The notice of Settings › Folders: the cap of `cap` folders, then each place of `cuts` by its
// name among `places`, with what of it is indexed and what is left out. Empty without cuts.
QString notice(const std::vector<IndexWork::CapCut>& cuts, const std::vector<CloudRoot>& places,
               std::size_t cap);

// Why a search may not find a folder: the cap of `cap` folders left out deeper folders of the
// places held in part, or all of the places held not at all. Empty without cuts.
QString searchDetail(const std::vector<IndexWork::CapCut>& cuts,
                     const std::vector<CloudRoot>& places, std::size_t cap);

}  // namespace qv::FolderCapTexts
