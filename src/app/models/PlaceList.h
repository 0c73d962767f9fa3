#pragma once
// The places as the folder icons of the views take them: one {kind, path} map per place, in
// order, `kind` being the raw value of its provider kind. Pure; main thread (Qt values).

#include <QVariantList>

#include <vector>

#include "model/CloudRoot.h"

namespace qv {

QVariantList placeList(const std::vector<CloudRoot>& places);

}  // namespace qv
