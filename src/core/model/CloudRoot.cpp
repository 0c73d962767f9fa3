/*
 * Makes, finds, compares, hashes and codes the places of the index. Texts are compared in
 * canonical form, so two spellings of the same accented path mean one place, while the JSON
 * carries them as they were given.
 */
#include "model/CloudRoot.h"

#include <nlohmann/json.hpp>

#include "model/HashCombine.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv {

CloudRoot CloudRoot::make(CloudProviderKind kind, std::string displayName, std::string path) {
    return CloudRoot{path, kind, std::move(displayName), path};
}

std::optional<CloudRoot> CloudRoot::cloud(std::string_view containing,
                                          const std::vector<CloudRoot>& places) {
    // Compared in canonical form, so a path spelt decomposed still finds its place.
    const std::string wanted = Text::canonical(containing);
    for (const CloudRoot& place : places) {
        // Skipped before the path is looked at, so a local folder listed earlier never hides a
        // cloud place that holds the same path.
        if (place.kind == CloudProviderKind::local) continue;
        if (Path::isInside(wanted, Text::canonical(place.path))) return place;
    }
    return std::nullopt;
}

bool CloudRoot::operator==(const CloudRoot& other) const {
    return Text::canonicallyEqual(id, other.id) && kind == other.kind &&
           Text::canonicallyEqual(displayName, other.displayName) &&
           Text::canonicallyEqual(path, other.path);
}

void to_json(nlohmann::json& json, const CloudRoot& root) {
    json = nlohmann::json{{"id", root.id},
                          {"kind", rawValue(root.kind)},
                          {"displayName", root.displayName},
                          {"path", root.path}};
}

void from_json(const nlohmann::json& json, CloudRoot& root) {
    // The kind is checked before `root` is touched, so an unknown one leaves it unchanged. A key
    // missing further down throws after earlier fields were set, so `root` shouldn't be used after
    // an exception.
    const auto kindText = json.at("kind").get<std::string>();
    const auto kind = fromRawValue<CloudProviderKind>(kindText);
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
    // Hashes the canonical forms because equality compares that way; hashing the raw bytes would
    // give equal places different hashes.
    qv::hashCombine(seed, qv::Text::canonical(root.id));
    qv::hashCombine(seed, root.kind);
    qv::hashCombine(seed, qv::Text::canonical(root.displayName));
    qv::hashCombine(seed, qv::Text::canonical(root.path));
    return seed;
}
