/*
 * Holds two word sets and one ordered month list, each a function-local static built on the first
 * call and returned by reference. The first call also pays for the building; later calls hand back
 * the same object, and the language makes the first call of concurrent threads build it once. The
 * two sets answer only whether an exact lower-case word is present, so their layout in the source
 * carries no meaning. The month list is derived from the header's month names and is a vector
 * because its order matters to whoever walks it.
 */
#include "text/WordLists.h"

#include <algorithm>

namespace qv::WordLists {

// Matches by exact bytes: "invoice" is found, "Invoice" is not, so a caller must lower-case a word
// before asking. Nothing is stemmed either, which is why singular and plural stand side by side,
// as "plan" and "plans" do; a form counts only when it is listed itself.
const std::unordered_set<std::string>& routingStopwords() {
    // A set has no context, so an entry is dropped in every sense it can have: "act" stands among
    // the short forms of Australian states and territories, yet the ordinary word "act" matches it
    // too. Weigh each addition by its other meanings. A word typed twice is stored once without
    // any error, so the set's size, not the number of literals, is the true count.
    static const std::unordered_set<std::string> words{
        "the",         "and",          "for",          "of",          "to",
        "in",          "on",           "with",         "from",        "a",
        "an",          "at",           "by",           "or",          "is",
        "are",         "this",         "that",         "your",        "our",
        "new",         "old",          "document",     "documents",   "doc",
        "docs",        "file",         "files",        "scan",        "scanned",
        "page",        "pages",        "letter",       "letters",     "form",
        "forms",       "report",       "reports",      "summary",     "notice",
        "memo",        "note",         "notes",        "copy",        "cover",
        "attachment",  "attachments",  "image",        "images",      "photo",
        "photos",      "pic",          "pics",         "pdf",         "invoice",
        "invoices",    "statement",    "statements",   "receipt",     "receipts",
        "quote",       "quotes",       "quotation",    "estimate",    "estimates",
        "order",       "orders",       "payment",      "payments",    "account",
        "accounts",    "tax",          "bas",          "gst",         "financial",
        "finance",     "fy",           "annual",       "quarterly",   "monthly",
        "weekly",      "budget",       "expenses",     "contract",    "contracts",
        "agreement",   "agreements",   "deed",         "deeds",       "policy",
        "policies",    "certificate",  "certificates", "application", "applications",
        "proposal",    "proposals",    "final",        "draft",       "signed",
        "unsigned",    "updated",      "revised",      "amended",     "version",
        "current",     "latest",       "approved",     "confirmed",   "info",
        "information", "registered",   "completed",    "complete",    "lot",
        "package",     "packages",     "estate",       "flyer",       "flyers",
        "brochure",    "plan",         "plans",        "stage",       "home",
        "homes",       "house",        "land",         "purchase",    "living",
        "range",       "property",     "properties",   "rental",      "rentals",
        "guarantee",   "appraisal",    "appraisals",   "investment",  "consulting",
        "development", "developments", "builder",      "builders",    "townhouse",
        "townhouses",  "duplex",       "villa",        "unit",        "units",
        "apartment",   "apartments",   "residence",    "residential", "co",
        "group",       "vic",          "nsw",          "qld",         "sa",
        "wa",          "act",          "tas",          "nt",          "australia"};
    // The reference stays valid until static objects are destroyed at exit, so callers can keep it
    // rather than copy the set.
    return words;
}

// Separate from the routing set and not a superset of it: "the", "new" and "signed" are in both,
// while "invoice" is only in the routing set and "price" only here. A word meant for both uses
// must be added to both. The lookup is by exact lower-case spelling here as well.
const std::unordered_set<std::string>& fillerWords() {
    // "may" is listed as a verb but is also a month in `monthWords`. Code that drops these words
    // before it looks for months would lose May and keep the other eleven.
    static const std::unordered_set<std::string> words{
        "the",        "and",         "for",       "with",       "from",      "this",
        "that",       "these",       "those",     "have",       "has",       "had",
        "are",        "was",         "were",      "been",       "being",     "will",
        "would",      "could",       "should",    "can",        "may",       "might",
        "must",       "shall",       "not",       "nor",        "but",       "any",
        "all",        "some",        "each",      "both",       "few",       "more",
        "most",       "other",       "such",      "only",       "own",       "same",
        "than",       "too",         "very",      "just",       "now",       "then",
        "when",       "where",       "while",     "here",       "there",     "about",
        "into",       "onto",        "upon",      "over",       "under",     "above",
        "below",      "after",       "before",    "between",    "through",   "during",
        "again",      "once",        "off",       "out",        "per",       "via",
        "also",       "like",        "need",      "want",       "your",      "their",
        "our",        "its",         "his",       "her",        "you",       "they",
        "them",       "who",         "whom",      "whose",      "which",     "what",
        "why",        "how",         "get",       "got",        "make",      "made",
        "use",        "used",        "using",     "new",        "old",       "way",
        "ways",       "day",         "days",      "time",       "times",     "year",
        "years",      "one",         "two",       "three",      "four",      "five",
        "first",      "second",      "third",     "last",       "next",      "good",
        "great",      "best",        "better",    "well",       "see",       "seen",
        "look",       "come",        "take",      "give",       "put",       "set",
        "goes",       "future",      "area",      "areas",      "space",     "spaces",
        "experience", "proud",       "feature",   "features",   "featuring", "introduction",
        "include",    "includes",    "including", "included",   "provide",   "provides",
        "provided",   "providing",   "available", "offer",      "offers",    "offered",
        "offering",   "option",      "options",   "quality",    "service",   "services",
        "solution",   "solutions",   "benefit",   "benefits",   "value",     "values",
        "every",      "everything",  "total",     "overall",    "various",   "multiple",
        "single",     "across",      "within",    "without",    "around",    "along",
        "among",      "based",       "designed",  "design",     "built",     "creating",
        "create",     "created",     "making",    "ensure",     "help",      "helps",
        "support",    "world",       "people",    "life",       "style",     "modern",
        "premium",    "ideal",       "perfect",   "unique",     "special",   "leading",
        "trusted",    "proven",      "smart",     "easy",       "simple",    "fast",
        "strong",     "high",        "low",       "long",       "short",     "large",
        "small",      "full",        "part",      "parts",      "section",   "item",
        "items",      "eliminating", "alter",     "rating",     "name",      "names",
        "mail",       "email",       "address",   "addresses",  "detail",    "details",
        "mobile",     "phone",       "deposit",   "throughout", "purchaser", "purchasers",
        "vendor",     "signature",   "signed",    "dated",      "amount",    "price",
        "prices",     "schedule",    "schedules", "party",      "parties",   "clause",
        "expression", "postcode",    "surname",   "middle",     "entity",    "agent",
        "agents",     "applicable",  "guarantor", "guarantors", "holding",   "borrowings",
        "issued",     "enter",       "please",    "sales"};
    return words;
}

// Holds 24 entries: twelve full names, eleven three-letter forms and "sept". The order serves a
// caller that tries entries in turn at one place in a text: "september" comes before "sept" and
// "sept" before "sep", so the first match is the longest. With "sep" first, "september" would
// match after three letters and leave "tember" behind.
const std::vector<std::string>& monthWords() {
    // Built by a lambda run once, so the static can be const although filling and sorting need a
    // mutable vector.
    static const std::vector<std::string> words = [] {
        // The names are views, so each is copied into a string of its own; the range constructor
        // does this for all twelve.
        std::vector<std::string> made(monthNames.begin(), monthNames.end());
        for (const std::string_view name : monthNames) {
            // "may" is already its own three-letter form, and the length test keeps it from being
            // added twice. "june" has four letters and so still gives "jun".
            if (name.size() > 3) made.emplace_back(name.substr(0, 3));
        }
        // The one form that cutting to three letters cannot give, since "september" yields only
        // "sep".
        made.emplace_back("sept");
        // Stable, so entries of equal length keep the order they were added in and the result is
        // the same with every library: "june", "july", "sept" among four letters, and "may" before
        // "jan" among three, because full names went in first.
        std::stable_sort(made.begin(), made.end(), [](const std::string& a, const std::string& b) {
            // The comparison must stay strict. With >= two words of equal length would each come
            // before the other, which the sort does not allow.
            return a.size() > b.size();
        });
        return made;
    }();
    return words;
}

}  // namespace qv::WordLists
