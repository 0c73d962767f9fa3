#pragma once
// The content type of a file judged by its bytes (libmagic), for files whose name does not say
// what they are. Only the head of a regular file is read, with ordinary reads.
// Safe from any thread (each thread keeps its own libmagic handle); nothing throws.

#include <optional>
#include <string>
#include <string_view>

namespace qv::ContentType {

// The MIME type of the file's content ("application/pdf", "image/png", "text/plain", ...); none
// when the path is no regular file, cannot be read or libmagic is unavailable.
std::optional<std::string> sniff(const std::string& path);

// Conformance of a MIME type to the three families the application reads.
bool conformsToPdf(std::string_view mimeType);
bool conformsToImage(std::string_view mimeType);
// Plain text: text/plain and every type the system's MIME database (shared-mime-info) makes a
// sub-class of it, directly or through others, aliases resolved: every text/* type, and such
// as message/rfc822 (a mail), application/json, application/javascript, application/xml.
bool conformsToPlainText(std::string_view mimeType);

}  // namespace qv::ContentType
