#pragma once
// One place the index covers: a cloud-storage folder, a local folder or a folder on a drive.
// Plain value; equality and hashing cover all four fields, texts compared by canonical
// equivalence (so equal values hash alike through their canonical form).

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/CloudProviderKind.h"

namespace qv {

struct CloudRoot {
    std::string id;  // equal to `path` for every place made by `make`
    CloudProviderKind kind = CloudProviderKind::local;
    std::string displayName;
    std::string path;  // absolute path of the place's folder

    // A place whose identifier and path are both `path`.
    static CloudRoot make(CloudProviderKind kind, std::string displayName, std::string path);

    // The first place in `places`, in list order, that holds `containing` (equal to its path or
    // below it, compared by canonical equivalence); places of kind local never match, and the
    // first match wins, not the longest. Absent when none does.
    static std::optional<CloudRoot> cloud(std::string_view containing,
                                          const std::vector<CloudRoot>& places);

    bool operator==(const CloudRoot& other) const;
};

// Coded form: {"id", "kind", "displayName", "path"}, kind as its raw value. Decoding throws
// nlohmann::json::exception for a missing key or an unknown kind.
void to_json(nlohmann::json& json, const CloudRoot& root);
void from_json(const nlohmann::json& json, CloudRoot& root);

}  // namespace qv

template <>
struct std::hash<qv::CloudRoot> {
    std::size_t operator()(const qv::CloudRoot& root) const noexcept;
};
