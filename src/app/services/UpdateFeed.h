#pragma once
// The update feed: a small JSON document that names the newest version and the page it can be
// downloaded from, for example {"version": "1.4.0", "url": "https://example.org/wendix/1.4.0"}.
// Nothing here downloads or installs anything; the application only tells the user and links to
// the page.
//
// Thread rules: pure functions, any thread.

#include <QString>
#include <QUrl>
#include <optional>

namespace qv::UpdateFeed {

struct Release {
    QString version;
    QUrl url;  // always an https address
    bool operator==(const Release&) const = default;
};

// The release the feed names. Absent, with `problem` set to a readable reason, when the body is
// not a JSON object with a non-empty "version" string made of dot-separated numbers and a "url"
// string that is an https address with a host.
std::optional<Release> parse(const QByteArray& body, QString* problem);

// Compares two dot-separated version numbers part by part as numbers, a missing part reading as
// 0 ("1.2" equals "1.2.0"): negative, zero or positive as `a` is older than, equal to or newer
// than `b`. A part that is not a number reads as 0.
int compareVersions(const QString& a, const QString& b);

// The feed may be fetched from an https address, or over plain http from this machine only
// (localhost, 127.0.0.0/8, ::1), which never leaves it.
bool isAllowedFeedAddress(const QUrl& address);

// Download pages are opened only when they are https addresses with a host.
bool isAllowedDownloadLink(const QUrl& link);

}  // namespace qv::UpdateFeed
