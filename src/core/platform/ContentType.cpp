#include "platform/ContentType.h"

#include <gio/gio.h>
#include <magic.h>

#include <memory>

#include "platform/FileHead.h"

namespace qv::ContentType {

namespace {

// libmagic needs no more than this to tell the families apart.
constexpr std::size_t sniffBytes = 64 * 1024;

struct MagicCloser {
    void operator()(magic_set* cookie) const { magic_close(cookie); }
};
using Magic = std::unique_ptr<magic_set, MagicCloser>;

// One handle per thread: a libmagic handle must not be shared between threads, and loading its
// database costs more than a sniff.
magic_set* threadMagic() {
    thread_local Magic cookie = [] {
        Magic made(magic_open(MAGIC_MIME_TYPE | MAGIC_ERROR));
        if (made && magic_load(made.get(), nullptr) != 0) made.reset();
        return made;
    }();
    return cookie.get();
}

}  // namespace

std::optional<std::string> sniff(const std::string& path) {
    magic_set* cookie = threadMagic();
    if (cookie == nullptr) return std::nullopt;
    const std::optional<std::string> head = FileHead::read(path, sniffBytes);
    if (!head) return std::nullopt;
    const char* type = magic_buffer(cookie, head->data(), head->size());
    if (type == nullptr) return std::nullopt;
    return std::string(type);
}

bool conformsToPdf(std::string_view mimeType) {
    return mimeType == "application/pdf";
}

bool conformsToImage(std::string_view mimeType) {
    return mimeType.starts_with("image/");
}

bool conformsToPlainText(std::string_view mimeType) {
    // On Linux a GIO content type is a MIME type; the conversion resolves aliases
    // (text/javascript is application/javascript), and `is_a` follows the database's sub-class
    // relation, in which every text/* type descends from text/plain.
    const std::string named(mimeType);
    g_autofree gchar* type = g_content_type_from_mime_type(named.c_str());
    return g_content_type_is_a(type != nullptr ? type : named.c_str(), "text/plain");
}

}  // namespace qv::ContentType
