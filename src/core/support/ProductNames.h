#pragma once
// The product's two names. People know the application as "Wendix": every text it shows them and
// the keyring item they may look up carry that name. What it keeps on disk (its data and settings
// folders, its temporary items) carries "Quorvantel", the project's own name, which stays when the
// product is renamed, so stored data is always found where it was written.

#include <string_view>

namespace qv::ProductNames {

inline constexpr std::string_view shown = "Wendix";
inline constexpr std::string_view onDisk = "Quorvantel";

// The names of its private temporary folders, each followed by a UUID: a zip being unpacked, a
// document dropped on the window (by earlier versions; drops are kept in the inbox folder now),
// one job of the reading helper, and the smaller copies of one shrink.
inline constexpr std::string_view unzipFolderPrefix = "QuorvantelUnzip-";
inline constexpr std::string_view dropFolderPrefix = "QuorvantelDrop-";
inline constexpr std::string_view readingFolderPrefix = "QuorvantelReading-";
inline constexpr std::string_view shrinkFolderPrefix = "QuorvantelShrink-";
static_assert(unzipFolderPrefix.starts_with(onDisk) && dropFolderPrefix.starts_with(onDisk) &&
              readingFolderPrefix.starts_with(onDisk) && shrinkFolderPrefix.starts_with(onDisk));

}  // namespace qv::ProductNames
