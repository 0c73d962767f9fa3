/*
 * Each table pairs a role name with a function that reads one value from a row as a QVariant, for
 * a list model to look up. The tables are built on first call and then returned by reference, so
 * the lists using them share one copy. The table for shared folders is derived from the plain
 * folder table, so a role added there appears in both.
 */
#include "services/RowRoles.h"

#include <string_view>

#include "bridge/PathText.h"

namespace qv::RowRoles {
namespace {

QVariant text(const std::string& value) {
    return QString::fromStdString(value);
}

QVariant pathText(const std::string& value) {
    return toQString(value);
}

}  // namespace

const std::vector<ValueListModel<CloudRoot>::Role>& places() {
    static const std::vector<ValueListModel<CloudRoot>::Role> roles{
        {"placeID", [](const CloudRoot& place) { return pathText(place.id); }},
        {"kind",
         [](const CloudRoot& place) {
             // A string_view need not end in a null character, so its length is passed along with
             // the pointer.
             const std::string_view raw = rawValue(place.kind);
             return QVariant(QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())));
         }},
        {"displayName", [](const CloudRoot& place) { return text(place.displayName); }},
        {"path", [](const CloudRoot& place) { return pathText(place.path); }},
    };
    return roles;
}

const std::vector<ValueListModel<IndexedFolder>::Role>& folders() {
    static const std::vector<ValueListModel<IndexedFolder>::Role> roles{
        {"folderID", [](const IndexedFolder& folder) { return pathText(folder.id); }},
        {"rootID", [](const IndexedFolder& folder) { return pathText(folder.rootID); }},
        {"name", [](const IndexedFolder& folder) { return text(folder.shownName()); }},
        {"displayPath", [](const IndexedFolder& folder) { return text(folder.displayPath); }},
        {"path", [](const IndexedFolder& folder) { return pathText(folder.path); }},
        {"filedCount",
         [](const IndexedFolder& folder) { return QVariant::fromValue(folder.filedCount); }},
    };
    return roles;
}

const std::vector<ValueListModel<SharedFolder>::Role>& sharedFolders() {
    static const std::vector<ValueListModel<SharedFolder>::Role> roles = [] {
        std::vector<ValueListModel<SharedFolder>::Role> shared;
        for (const ValueListModel<IndexedFolder>::Role& role : folders()) {
            // The reader is copied into the wrapper, which therefore does not depend on the loop's
            // reference. It dereferences the row, so every row must point to a folder.
            shared.push_back({role.name, [read = role.read](const SharedFolder& folder) {
                                  return read(*folder);
                              }});
        }
        return shared;
    }();
    return roles;
}

}  // namespace qv::RowRoles
