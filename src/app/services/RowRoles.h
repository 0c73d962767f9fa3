#pragma once
// The roles through which the views read the rows of the place and folder lists, shared by every
// list that holds places or folders. Main thread only.

#include <vector>

#include "model/CloudRoot.h"
#include "model/FolderList.h"
#include "model/IndexedFolder.h"
#include "services/ValueListModel.h"

namespace qv::RowRoles {

// placeID, kind (its raw value), displayName, path.
const std::vector<ValueListModel<CloudRoot>::Role>& places();
// folderID, rootID, name (as shown), displayPath, path, filedCount.
const std::vector<ValueListModel<IndexedFolder>::Role>& folders();
// The same roles for lists of shared folders.
const std::vector<ValueListModel<SharedFolder>::Role>& sharedFolders();

}  // namespace qv::RowRoles
