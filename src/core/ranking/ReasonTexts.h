#pragma once
// Every reason text a Suggestion can carry, in one place. The rankers, the recent-folder
// arrangement and the app controller attach these texts; the suggestion rules (WhereItGoes)
// read them back by exact equality or by prefix. Producers and readers must therefore use these
// constants and builders, never their own spelling: the typographic quotation marks (U+201C “
// and U+201D ”) are part of the texts.
//
// Header-only and free of state; safe from any thread.

#include <string>
#include <string_view>

namespace qv::ReasonTexts {

// Opening and closing quotation marks around a quoted term.
inline constexpr std::string_view openQuote = "\u201C";
inline constexpr std::string_view closeQuote = "\u201D";

// Prefixes the rules test with "starts with".
inline constexpr std::string_view matchesPrefix = "Matches \u201C";
inline constexpr std::string_view youSaidPrefix = "You said \u201C";
inline constexpr std::string_view fromPrefix = "From ";

// Fixed sentences of the local ranker.
inline constexpr std::string_view sharesWords = "Shares words with what's in it";
inline constexpr std::string_view filedRecently = "You filed here recently";
inline constexpr std::string_view fileOften = "You file here often";
inline constexpr std::string_view contentFits = "Content fits this folder";
inline constexpr std::string_view possibleMatch = "Possible match";

// Fixed sentences of the hosted ranker.
inline constexpr std::string_view bestFit = "Best fit for this file";
inline constexpr std::string_view chosenByModel = "Chosen by Claude";
inline constexpr std::string_view alternateByModel = "Alternate (Claude)";

// Rows of the recent-folder arrangement.
inline constexpr std::string_view lastUsed = "Last used";
inline constexpr std::string_view recent = "Recent";

// The app controller's search rows: a folder found on disk, a name match from the index.
inline constexpr std::string_view onDisk = "On disk";
inline constexpr std::string_view searchMatch = "Search match";

// "Matches “term”": a distinctive word of the document matches the folder's path or name.
inline std::string matches(std::string_view term) {
    std::string text(matchesPrefix);
    text += term;
    text += closeQuote;
    return text;
}

// "You said “keyword” belongs here": a keyword the user set for the folder occurs in the file.
inline std::string youSaid(std::string_view keyword) {
    std::string text(youSaidPrefix);
    text += keyword;
    text += closeQuote;
    text += " belongs here";
    return text;
}

// "From domain": the folder chosen before for files downloaded from that web domain.
inline std::string from(std::string_view domain) {
    std::string text(fromPrefix);
    text += domain;
    return text;
}

}  // namespace qv::ReasonTexts
