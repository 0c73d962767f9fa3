/*
 * Checks for which reason, if any, a file is skipped at capture, given its path, whether it was
 * handed over and where the inbox is. A table runs skipReason over paths chosen to meet one or
 * several rules at once. Two smaller tests cover the spelling of the inbox path and the name
 * pattern behind isInlineImage. The paths are plain text and the tests create no files for them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "capture/CaptureFilter.h"

namespace qv {
namespace {

const std::string inbox = "/home/ann/Quorvantel Inbox";
const std::string packageReason = "Part of an app package";
const std::string signatureReason = "Looks like an email signature image";

struct SkipCase {
    const char* path;
    bool handedOver;
    // Empty when the file is not skipped.
    std::optional<std::string> reason;
};

TEST(CaptureFilter, SkipReasonFollowsTheRulesInOrder) {
    // Kit.framework/image001.png lies in a package and has a signature image's name, and the
    // package reason wins. Being handed over lifts the signature reason but not the package one. A
    // direct file of the inbox escapes the signature rule, and "sub/../image001.png" counts as
    // direct, so the folder can't be compared as raw text.
    const SkipCase cases[] = {
        {"/home/ann/Downloads/Tool.app/Contents/Resources/help.pdf", false, packageReason},
        {"/home/ann/Downloads/Tool.app/Contents/Resources/help.pdf", true, packageReason},
        {"/home/ann/Downloads/Setup.PKG/readme.txt", false, packageReason},
        {"/home/ann/Quorvantel Inbox/Kit.framework/image001.png", false, packageReason},
        {"/home/ann/Downloads/Installer.dmg", false, std::nullopt},
        {"/home/ann/Downloads/Tool.app", false, std::nullopt},
        {"/home/ann/Downloads/image001.png", false, signatureReason},
        {"/home/ann/Downloads/Image12 (3).JPG", false, signatureReason},
        {"/home/ann/Downloads/image7(2).gif", false, signatureReason},
        {"/home/ann/Downloads/image001.png", true, std::nullopt},
        {"/home/ann/Quorvantel Inbox/image001.png", false, std::nullopt},
        {"/home/ann/Quorvantel Inbox/./image001.png", false, std::nullopt},
        {"/home/ann/Quorvantel Inbox/sub/image001.png", false, signatureReason},
        {"/home/ann/Quorvantel Inbox/sub/../image001.png", false, std::nullopt},
        {"/home/ann/Downloads/image.png", false, std::nullopt},
        {"/home/ann/Downloads/my image001.png", false, std::nullopt},
        {"/home/ann/Downloads/image001.heic", false, std::nullopt},
        {"/home/ann/Downloads/image001.pdf", false, std::nullopt},
        {"/home/ann/Downloads/image001 (2) copy.png", false, std::nullopt},
        {"/home/ann/Downloads/invoice.pdf", false, std::nullopt},
    };
    for (const SkipCase& c : cases) {
        // Two paths appear twice, differing only in handedOver, so a failure has to print both.
        EXPECT_EQ(CaptureFilter::skipReason(c.path, c.handedOver, inbox), c.reason)
            << c.path << " handed over " << c.handedOver;
    }
}

TEST(CaptureFilter, InboxWithTrailingSlashStillMatchesItsDirectFiles) {
    EXPECT_EQ(CaptureFilter::skipReason(inbox + "/image3.png", false, inbox + "/"), std::nullopt);
}

TEST(CaptureFilter, InlineImageNeedsListedExtensionAndTheWholeNamePattern) {
    EXPECT_TRUE(CaptureFilter::isInlineImage("/x/IMAGE001.WEBP"));
    EXPECT_TRUE(CaptureFilter::isInlineImage("/x/image1 (12).tiff"));
    // One space or none may stand before the bracketed number: the table accepts "image7(2)".
    EXPECT_FALSE(CaptureFilter::isInlineImage("/x/image1  (12).tiff"));  // two spaces
    EXPECT_FALSE(CaptureFilter::isInlineImage("/x/image1.png.pdf"));
    EXPECT_FALSE(CaptureFilter::isInlineImage("/x/image1.tar.png"));  // dots inside the extension
    EXPECT_FALSE(CaptureFilter::isInlineImage("/x/image.png"));
}

}  // namespace
}  // namespace qv
