/*
 * Lists and extracts zip archives with libarchive, reading entry headers in archive order.
 * Extraction splits each name into checked components, walks or creates the folders one level at a
 * time from the destination's descriptor, and writes the data while charging the caller's budget.
 * Links and other special entries are passed over. The first failure or an exhausted budget ends
 * the extraction, and what was written until then stays.
 */
#include "platform/ZipArchive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "platform/FileChecks.h"
#include "support/FileDescriptor.h"

namespace qv::ZipArchive {
namespace {

constexpr std::size_t blockSize = 64 * 1024;

// libarchive converts entry names to the thread's locale; in the "C" locale names flagged as
// UTF-8 cannot be converted at all. Reading under a UTF-8 locale for this thread only keeps
// every name intact without changing the locale of the rest of the process.
class Utf8LocaleForThisThread {
public:
    Utf8LocaleForThisThread() {
        // Created once and kept for the life of the process, since several threads may be using
        // it. If the system lacks this locale, `previous_` stays empty and the thread's locale is
        // left as it was.
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        if (utf8 != locale_t{}) previous_ = uselocale(utf8);
    }
    ~Utf8LocaleForThisThread() {
        if (previous_ != locale_t{}) uselocale(previous_);
    }
    Utf8LocaleForThisThread(const Utf8LocaleForThisThread&) = delete;
    Utf8LocaleForThisThread& operator=(const Utf8LocaleForThisThread&) = delete;

private:
    locale_t previous_{};
};

struct ReaderClose {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
using Reader = std::unique_ptr<archive, ReaderClose>;

// An archive being read and the file it is read from (closed after the reader).
struct OpenZip {
    // Declared before the reader because members are destroyed in reverse order.
    FileDescriptor file;
    Reader reader;
};

// Only a regular file is opened: a named pipe or a device named like an archive would make the
// reader wait or read forever.
OpenZip openZip(const std::string& path) {
    OpenZip zip{FileChecks::openRegularFile(path), Reader(archive_read_new())};
    // Failures give an empty OpenZip, so callers need to test only `reader`.
    if (!zip.file.valid() || !zip.reader) return OpenZip();
    archive_read_support_format_zip(zip.reader.get());
    // libarchive does not take over this descriptor, so the file must stay open as long as the
    // reader is used.
    if (archive_read_open_fd(zip.reader.get(), zip.file.get(), blockSize) != ARCHIVE_OK) {
        return OpenZip();
    }
    return zip;
}

// ARCHIVE_OK, ARCHIVE_WARN (kept going, e.g. a name it could not convert), or an end/failure.
bool usable(int status) {
    return status == ARCHIVE_OK || status == ARCHIVE_WARN;
}

// Falls back to the UTF-8 form when the name cannot be given in the thread's locale. With neither,
// `list` leaves the entry out and `extract` skips it.
std::optional<std::string> entryPath(archive_entry* entry) {
    if (const char* raw = archive_entry_pathname(entry)) return std::string(raw);
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return std::string(utf8);
    return std::nullopt;
}

EntryKind kindOf(archive_entry* entry) {
    switch (archive_entry_filetype(entry)) {
        case AE_IFREG:
            // A hard link can carry the regular file type, so the link target is checked before
            // the entry counts as a file.
            return archive_entry_hardlink(entry) != nullptr ? EntryKind::link : EntryKind::file;
        case AE_IFDIR:
            return EntryKind::directory;
        case AE_IFLNK:
            return EntryKind::link;
        default:
            return EntryKind::other;
    }
}

// Opens (creating where missing) the folders `components[0, count)` below `root`, never
// following a link. Invalid when one exists as anything but a real folder.
FileDescriptor openFolders(int root, const std::vector<std::string>& components,
                           std::size_t count) {
    // Works on a duplicate, so that `current` can close each folder it leaves without closing the
    // caller's root. A count of 0 returns the duplicate itself, which puts a file such as "a.txt"
    // directly in the root.
    FileDescriptor current(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    for (std::size_t index = 0; index < count && current.valid(); ++index) {
        const char* name = components[index].c_str();
        // Something already at the name is accepted here and judged by the open below, which fails
        // on a link or a plain file.
        if (::mkdirat(current.get(), name, 0777) != 0 && errno != EEXIST) return FileDescriptor(-1);
        current = FileDescriptor(
            ::openat(current.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return current;
}

// A write may be partial: if 60 of 100 bytes at offset 0 are written, the next round writes 40 at
// offset 60. A result of zero counts as failure, so the loop cannot spin.
bool writeAll(int file, const char* data, std::size_t size, std::int64_t offset) {
    while (size > 0) {
        const ssize_t written = ::pwrite(file, data, size, offset);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
        offset += written;
    }
    return true;
}

// Must run before the next header is read, because the data blocks come from the reader's current
// entry.
Outcome writeFile(archive* reader, archive_entry* entry, int root,
                  const std::vector<std::string>& components, Budget& budget) {
    const FileDescriptor folder = openFolders(root, components, components.size() - 1);
    if (!folder.valid()) return Outcome::failed;
    // Keeps only the permission bits, without setuid, setgid or sticky, and lets the owner read
    // and write: 0444 becomes 0644, before the umask applies.
    const mode_t mode = (archive_entry_perm(entry) & 0777) | 0600;
    // An existing file is emptied first, so when two entries share a name the later content
    // replaces the earlier.
    const FileDescriptor file(::openat(folder.get(), components.back().c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                                       mode));
    if (!file.valid()) return Outcome::failed;
    for (;;) {
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF) break;
        if (!usable(status)) return Outcome::failed;
        // Charged before writing, so the block that overshoots is not written: with 10 bytes left,
        // a block of 16 gives -6 and stops.
        budget.bytes -= static_cast<std::int64_t>(size);
        if (budget.bytes < 0) return Outcome::overBudget;
        if (!writeAll(file.get(), static_cast<const char*>(block), size, offset)) {
            return Outcome::failed;
        }
    }
    // Set after the last write, which would otherwise move the modification time again. A failure
    // here does not fail the entry.
    if (archive_entry_mtime_is_set(entry)) {
        const timespec modified{archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)};
        const timespec times[2] = {modified, modified};
        ::futimens(file.get(), times);
    }
    return Outcome::extracted;
}

}  // namespace

// Empty and "." components are dropped, so "a/./b//c" gives a, b, c. An absolute path, one with
// ".." anywhere, or one with nothing left, such as "./", gives nothing.
std::optional<std::vector<std::string>> safeComponents(std::string_view entryPath) {
    if (entryPath.empty() || entryPath.front() == '/') return std::nullopt;
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= entryPath.size()) {
        // Without a further slash the component runs to the end; `start` then becomes size + 1 and
        // ends the loop.
        const std::size_t slash = std::min(entryPath.find('/', start), entryPath.size());
        const std::string_view component = entryPath.substr(start, slash - start);
        if (component == "..") return std::nullopt;
        if (!component.empty() && component != ".") components.emplace_back(component);
        start = slash + 1;
    }
    if (components.empty()) return std::nullopt;
    return components;
}

std::optional<std::vector<Entry>> list(const std::string& archivePath) {
    // Declared before the archive, so the locale is restored only after the reader is gone.
    const Utf8LocaleForThisThread utf8;
    const OpenZip zip = openZip(archivePath);
    if (!zip.reader) return std::nullopt;
    std::vector<Entry> entries;
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(zip.reader.get(), &entry);
        // Only a walk that reaches the end returns entries; a broken archive gives nothing instead
        // of a partial list.
        if (status == ARCHIVE_EOF) return entries;
        if (!usable(status)) return std::nullopt;
        if (std::optional<std::string> path = entryPath(entry)) {
            entries.push_back({std::move(*path), kindOf(entry)});
        }
    }
}

Outcome extract(const std::string& archivePath, const std::string& destination, Budget& budget) {
    const Utf8LocaleForThisThread utf8;
    const OpenZip zip = openZip(archivePath);
    const FileDescriptor root(
        ::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!zip.reader || !root.valid()) return Outcome::failed;
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(zip.reader.get(), &entry);
        if (status == ARCHIVE_EOF) return Outcome::extracted;
        if (!usable(status)) return Outcome::failed;
        // Skipped entries are charged too: a budget of 2 stops at the third header.
        if (--budget.entries < 0) return Outcome::overBudget;
        const std::optional<std::string> path = entryPath(entry);
        const auto components = path ? safeComponents(*path) : std::nullopt;
        const EntryKind kind = kindOf(entry);
        if (!components || (kind != EntryKind::file && kind != EntryKind::directory)) {
            continue;  // libarchive skips the unread data of an entry by itself
        }
        if (kind == EntryKind::directory) {
            if (!openFolders(root.get(), *components, components->size()).valid()) {
                return Outcome::failed;
            }
            continue;
        }
        const Outcome written = writeFile(zip.reader.get(), entry, root.get(), *components, budget);
        if (written != Outcome::extracted) return written;
    }
}

}  // namespace qv::ZipArchive
