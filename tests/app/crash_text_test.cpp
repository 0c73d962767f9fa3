// Scrubbing crash-report text of the user's paths and login name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crash/CrashText.h"

namespace {

using qv::CrashText::BoundedWriter;

// The writer fills the local buffer and text() only views it, so the result is copied into a
// string before the buffer goes away. Expected texts must stay below 512 characters or they would
// be cut.
std::string scrubbedText(std::string_view text, std::string_view user) {
    char buffer[512];
    BoundedWriter out(buffer, sizeof buffer);
    qv::CrashText::scrubFreeText(text, user, out);
    return std::string(out.text());
}

// Same arrangement for one stack line, which has its own rules: the module's file name survives,
// while free text loses whole paths.
std::string scrubbedStackLine(std::string_view line, std::string_view user) {
    char buffer[512];
    BoundedWriter out(buffer, sizeof buffer);
    qv::CrashText::scrubStackLine(line, user, out);
    return std::string(out.text());
}

struct Case {
    const char* input;
    const char* expected;
};

TEST(CrashText, FreeTextLosesPathsAndTheLoginName) {
    // A bare path may contain spaces and runs on to its file extension, so "My Files/a b.pdf" goes
    // as one piece, while punctuation after it stays. The login name matches in any case but only
    // as a whole word: an underscore continues a word and a hyphen ends it, so "ann_2" stays and
    // "ann-2" becomes "<user>-2".
    const std::vector<Case> cases = {
        {"no paths here", "no paths here"},
        {"cannot open /home/ann/Documents/tax.pdf", "cannot open <path>"},
        {"cannot open /home/ann/tax.pdf.", "cannot open <path>."},
        {"open /home/ann/My Files/a b.pdf: denied", "open <path>: denied"},
        {"moved /a/b; kept /c/d", "moved <path>; kept <path>"},
        {"open \"/home/ann/My Files/x.pdf\" for ann", "open \"<path>\" for <user>"},
        {"filesystem error: cannot copy: File exists [/home/ann/a b] [/tmp/c]",
         "filesystem error: cannot copy: File exists [<path>] [<path>]"},
        {"see '~/notes.txt' and (logs)", "see '<path>' and (logs)"},
        {"x=/home/ann/a\nnext line", "<path>\nnext line"},
        {"file:///home/ann/a.pdf", "<path>"},
        {"Ann said hi; ANN left; annie stayed; joanne too",
         "<user> said hi; <user> left; annie "
         "stayed; joanne too"},
        {"user ann_2 and ann-2", "user ann_2 and <user>-2"},
        {"an unclosed \"quote with ann", "an unclosed \"quote with <user>"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scrubbedText(c.input, "ann"), c.expected) << c.input;
    }
    EXPECT_EQ(scrubbedText("ann and /a/b", ""), "ann and <path>");
}

TEST(CrashText, FreeTextLosesFileNamesAndQuotedText) {
    // A clause starts at the beginning of the text, after a colon, a line break or an opening
    // parenthesis. In "filesystem error: cannot open Tax return 2024 - John Smith.pdf; kept"
    // everything between the colon and the semicolon becomes "<name>".
    const std::vector<Case> cases = {
        // A name holds spaces, so it takes the whole clause it ends.
        {"cannot open report.pdf", "<name>"},
        {"cannot open Tax Return 2024.pdf.", "<name>."},
        {"Tax return 2024 - John Smith.pdf is still being written, so it stays where it is.",
         "<name> is still being written, so it stays where it is."},
        {"filesystem error: cannot open Tax return 2024 - John Smith.pdf; kept",
         "filesystem error: <name>; kept"},
        {"moved /home/ann/a: then My Bank Letter.docx was refused",
         "moved <path>: <name> was refused"},
        {"first line\nMy Letter.pdf", "first line\n<name>"},
        {"copy (scan.jpeg) failed: ann.docx", "copy (<name>) failed: <name>"},
        {"renaming 'Bank statement' to \"Taxes 2024\" failed",
         "renaming '<text>' to \"<text>\" failed"},
        {"last read: `x`", "last read: `<text>`"},
        {"host example.com refused", "<name> refused"},
        // Apostrophes close no quote; versions, libraries and error codes are no file names.
        {"the user's file isn't there", "the user's file isn't there"},
        {"'tis the user's", "'tis the user's"},
        {"e.g. version 1.2.3 of libc.so.6: json.exception.parse_error.101",
         "e.g. version 1.2.3 of libc.so.6: json.exception.parse_error.101"},
        {".hidden and trailing. and x.averyverylongword", ".hidden and trailing. and x.averyverylongword"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scrubbedText(c.input, "ann"), c.expected) << c.input;
    }
}

TEST(CrashText, StackLinesKeepTheModuleNameAndSymbol) {
    // Only the folders before the module are dropped, even when they contain parentheses, as in
    // "My Apps (old)". A module named like the user is replaced, but the symbol "_Z3annv" stays
    // readable. A line cut off before its symbol cannot be split reliably and is replaced as a
    // whole.
    const std::vector<Case> cases = {
        {"/home/ann/bin/quorvantel(_ZN2qv4mainEv+0x1a)[0x55d1c0]",
         "quorvantel(_ZN2qv4mainEv+0x1a)[0x55d1c0]"},
        {"/lib/x86_64-linux-gnu/libc.so.6(+0x3c050)[0x7f00]", "libc.so.6(+0x3c050)[0x7f00]"},
        {"/home/ann/My Apps (old)/tool(run+0x1)[0x1]", "tool(run+0x1)[0x1]"},
        {"/home/ann/ann-tools/ann(_Z3annv+0x2)[0x2]", "<user>(_Z3annv+0x2)[0x2]"},
        {"[0x7f0012]", "[0x7f0012]"},
        {"/home/ann/cut off before the symb", "<path>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scrubbedStackLine(c.input, "ann"), c.expected) << c.input;
    }
}

TEST(CrashText, TheWriterCutsWhatDoesNotFit) {
    char buffer[8] = {};
    // The writer is told of 6 of the 8 bytes. The scrubbed text "open <path> now" is cut to its
    // first six characters, "open <", and the byte behind them must keep its initial zero.
    BoundedWriter out(buffer, 6);
    qv::CrashText::scrubFreeText("open /a/b now", "", out);
    EXPECT_EQ(out.text(), "open <");
    EXPECT_EQ(buffer[6], '\0');
}

}  // namespace
