#pragma once
// What a crash report says about the program and the machine it ran on: the first lines of every
// crash file, and the values the uploader sends beside each report. Each value is read afresh on
// every call; nothing is cached. Never throws (apart from allocation); safe from any thread.

#include <string>
#include <string_view>

namespace qv::CrashReporter {

// The application's version and build number, as the build names them.
std::string appVersion();
std::string buildNumber();

// The running system's name and version: PRETTY_NAME of /etc/os-release (else
// /usr/lib/os-release), read by `systemVersionFrom`.
std::string systemVersion();

// The machine's model: the first line of /sys/devices/virtual/dmi/id/product_name, read by
// `hardwareModelFrom`.
std::string hardwareModel();

// From the text of an os-release file: PRETTY_NAME when it is set and not empty, else NAME
// ("Linux" when unset) followed by " " and VERSION_ID when that is set. Values may be quoted
// with double or single quotes; a backslash inside double quotes takes the next character as is.
std::string systemVersionFrom(std::string_view osRelease);

// The first line of the file at `productNamePath` without surrounding white space; "unknown"
// when the file cannot be read or that line is blank.
std::string hardwareModelFrom(const std::string& productNamePath);

// The three header lines, each ending in "\n": "Wendix <version> (<build>)", "the system
// <system version>", and the hardware model.
std::string reportHeader();

// The login name reports never name (CrashText.h): the password database's entry of this user,
// else $USER, else empty.
std::string loginName();

}  // namespace qv::CrashReporter
