#pragma once
// A persistent per-application store of named preference values, kept in one JSON file.
//
// Each value keeps its kind (Boolean, integer, double, string, string list, dictionary, date,
// binary data), so a reader can tell a stored 0 from false and a string from a number; an absent
// key is distinct from every stored value. The file holds one JSON object whose members are the
// keys, each value a one-member object naming its kind:
//   {"watchDownloads": {"bool": true}, "reduceTargetMB": {"int": 10},
//    "localFolderPaths": {"strings": ["/home/a/Documents"]}, "learningSince": {"date": 1.7e9},
//    "cloudScopes": {"dictionary": {"root": {"strings": ["/x"]}}}, "sourceRules": {"data": "e30="}}
// A string that is not valid UTF-8 (a file name may be any bytes) keeps its bytes as
// {"bytes": "<base64>"} in a string's place, and a dictionary with such a key is written as an
// array of [key, value] pairs, so every value reads back byte for byte and the file stays JSON.
// Members the reader does not understand read as absent, and are written back unchanged until
// their key is set or removed.
//
// The file may be edited from outside while the program runs: every read and write first checks
// whether the file changed (device, inode, size, modification time) and reads it again if so, so
// outside edits are seen and never overwritten by an older copy.
//
// Writing is at once by default: `set` and `remove` return once the file holds the change. After
// `writeBehind` they change the values at once (every read sees them) and leave the writing to a
// thread of this object, which writes soon after, once for all the changes made meanwhile; each
// write holds the latest values, and the writes go one after the other, so an older state never
// replaces a newer one. An outside edit met while changes wait is read, and the waiting changes
// are laid over it. `flush` and the destructor wait until the file holds every change made
// before them.
//
// Thread safety: any thread, under the object's mutex. Every write replaces the file atomically
// (FileSystem::writeAtomically). A failure to write the file is not reported: the value stays in
// memory for this process.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "platform/FileSystem.h"
#include "support/Clock.h"

namespace qv {

struct PreferenceValue;
using PreferenceDictionary = std::map<std::string, PreferenceValue>;
using PreferenceData = std::vector<std::uint8_t>;

struct PreferenceValue {
    using Kind = std::variant<bool, std::int64_t, double, std::string, std::vector<std::string>,
                              PreferenceDictionary, TimePoint, PreferenceData>;
    Kind value;

    bool operator==(const PreferenceValue& other) const;
};

class PreferencesFile final {
public:
    // Reads the file at `path` when it exists; an unreadable or malformed file reads as empty,
    // and the first write moves it aside to `path` + ".unreadable" (replacing an earlier one)
    // before writing anew. The file and its folder are created at the first write.
    explicit PreferencesFile(std::string path,
                         std::shared_ptr<const FileSystem> files = FileSystem::local());
    // Writes what is not written yet first.
    ~PreferencesFile();
    PreferencesFile(const PreferencesFile&) = delete;
    PreferencesFile& operator=(const PreferencesFile&) = delete;

    // From now on, changes are written by this object's writer thread (see above); a second call
    // does nothing.
    void writeBehind();
    // Returns once every change made before the call is written (or its write failed); at once
    // while writing is at once.
    void flush();

    // The stored value, or absent.
    std::optional<PreferenceValue> object(const std::string& key) const;
    // Stores the value and writes the file (or has it written, see `writeBehind`).
    void set(const std::string& key, PreferenceValue value);
    // Removes the key (nothing when absent) and writes the file (or has it written).
    void remove(const std::string& key);

    // The store's own lenient readings, converting between kinds:
    // Boolean: a Boolean as is; a number is true unless 0; a string is true when it is "true" or
    // "yes" in any letter case or starts with a non-zero integer; anything else (and absent) false.
    bool boolean(const std::string& key) const;
    // Integer: an integer as is; a double truncated; a Boolean as 1 or 0; a string's leading
    // decimal integer; anything else (and absent) 0.
    std::int64_t integer(const std::string& key) const;
    // String: a string as is; a number as its decimal text; anything else (and absent) absent.
    std::optional<std::string> string(const std::string& key) const;
    // String list: a list of strings as is; anything else (and absent) absent.
    std::optional<std::vector<std::string>> strings(const std::string& key) const;

    const std::string& path() const { return path_; }

private:
    // What identifies one version of the file; `exists` false when there is none.
    struct FileStamp {
        bool exists = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedNanoseconds = 0;
        bool operator==(const FileStamp&) const = default;
    };

    // The file's text for the values now, and where an unreadable file is to be set aside.
    struct Prepared {
        std::string text;
        std::string aside;
    };

    FileStamp stampLocked() const;
    void refreshLocked() const;
    void reloadLocked() const;
    // The key changed to `value` (none: removed): written now, or left to the writer thread.
    void changedLocked(const std::string& key, std::optional<PreferenceValue> value);
    Prepared preparedLocked() const;
    // Notes the outcome of writing a prepared text.
    void wroteLocked(std::error_code error) const;
    void writeLocked() const;
    void writeBehindLoop();

    std::string path_;
    const std::shared_ptr<const FileSystem> files_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, PreferenceValue> values_;  // guarded by mutex_
    // Members of the file that do not read as a value, as JSON text, by key.
    mutable std::map<std::string, std::string> unreadable_;  // guarded by mutex_
    mutable FileStamp stamp_;                                // guarded by mutex_
    // The file on disk could not be read and is to be moved aside before the next write.
    mutable bool keepAside_ = false;  // guarded by mutex_

    // Writing behind: a change not in the file yet (none: removed) and its number among the
    // changes; by key, laid again over a reload until a write holding it succeeded.
    struct Unwritten {
        std::optional<PreferenceValue> value;
        std::uint64_t change = 0;
    };
    std::map<std::string, Unwritten> unwritten_;  // guarded
    std::uint64_t changes_ = 0;  // guarded: changes made while writing behind
    std::uint64_t written_ = 0;  // guarded: of those, the ones the writes have taken
    bool stopping_ = false;      // guarded
    std::condition_variable wake_;      // the writer waits for changes
    std::condition_variable caughtUp_;  // `flush` waits for the writer
    std::thread writer_;
};

}  // namespace qv
