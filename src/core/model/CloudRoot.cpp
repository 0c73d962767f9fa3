#include "model/CloudRoot.h"

#include <nlohmann/json.hpp>

#include "model/HashCombine.h"
#include "support/PathString.h"
#include "support/Text.h"

namespace qv {

CloudRoot CloudRoot::make(CloudProviderKind kind, std::string displayName, std::string path) {
    return CloudRoot{path, kind, std::move(displayName), path};
}

std::optional<CloudRoot> CloudRoot::cloud(std::string_view containing,
                                          const std::vector<CloudRoot>& places) {
    // Compared in canonical form, so a path spelt decomposed still finds its place.
    const std::string wanted = text::canonical(containing);
    for (const CloudRoot& place : places) {
        if (place.kind == CloudProviderKind::local) continue;
        if (path::isInside(wanted, text::canonical(place.path))) return place;
    }
    return std::nullopt;
}

bool CloudRoot::operator==(const CloudRoot& other) const {
    return text::canonicallyEqual(id, other.id) && kind == other.kind &&
           text::canonicallyEqual(displayName, other.displayName) &&
           text::canonicallyEqual(path, other.path);
}

void to_json(nlohmann::json& json, const CloudRoot& root) {
    json = nlohmann::json{{"id", root.id},
                          {"kind", cloudProviderKind::rawValue(root.kind)},
                          {"displayName", root.displayName},
                          {"path", root.path}};
}

void from_json(const nlohmann::json& json, CloudRoot& root) {
    const auto kindText = json.at("kind").get<std::string>();
    const auto kind = cloudProviderKind::fromRawValue(kindText);
    if (!kind) {
        throw nlohmann::json::other_error::create(501, "unknown place kind \"" + kindText + "\"",
                                                  &json);
    }
    root.id = json.at("id").get<std::string>();
    root.kind = *kind;
    root.displayName = json.at("displayName").get<std::string>();
    root.path = json.at("path").get<std::string>();
}

}  // namespace qv

std::size_t std::hash<qv::CloudRoot>::operator()(const qv::CloudRoot& root) const noexcept {
    std::size_t seed = 0;
    qv::hashCombine(seed, qv::text::canonical(root.id));
    qv::hashCombine(seed, root.kind);
    qv::hashCombine(seed, qv::text::canonical(root.displayName));
    qv::hashCombine(seed, qv::text::canonical(root.path));
    return seed;
}
