/*
 * Checks the text of an update feed, compares version numbers and decides which addresses may be
 * used. The parser applies the download link rule itself, so a release it returns has passed that
 * rule. The feed address rule is separate and looser, as it also accepts plain http on this
 * machine.
 */
#include "services/UpdateFeed.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace qv::UpdateFeed {

std::optional<Release> parse(const QByteArray& body, QString* problem) {
    const auto fail = [problem](const QString& reason) -> std::optional<Release> {
        if (problem) *problem = reason;
        return std::nullopt;
    };
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return fail(QStringLiteral("the update feed could not be read"));
    }
    const QJsonObject object = document.object();
    const QString version = object.value(QStringLiteral("version")).toString();
    // The whole string must be digits joined by single dots: "1.4.0" passes, "v1.4" and "1..4"
    // don't. A missing or non-string version reads as an empty string and fails here too.
    static const QRegularExpression numbers(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    if (!numbers.match(version).hasMatch()) {
        return fail(QStringLiteral("the update feed names no version"));
    }
    // Strict mode makes a malformed address invalid instead of repairing it, so the link check
    // refuses it.
    const QUrl url(object.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    if (!isAllowedDownloadLink(url)) {
        return fail(QStringLiteral("the update feed's link is not a secure (https) address"));
    }
    return Release{version, url};
}

// The first differing part decides: "1.10" is newer than "1.9" because 10 is greater than 9, where
// comparing text would say the opposite.
int compareVersions(const QString& a, const QString& b) {
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    const qsizetype parts = std::max(left.size(), right.size());
    for (qsizetype index = 0; index < parts; ++index) {
        const qulonglong l = index < left.size() ? left[index].toULongLong() : 0;
        const qulonglong r = index < right.size() ? right[index].toULongLong() : 0;
        if (l != r) return l < r ? -1 : 1;
    }
    return 0;
}

bool isAllowedFeedAddress(const QUrl& address) {
    if (!address.isValid() || address.host().isEmpty()) return false;
    if (address.scheme() == QLatin1String("https")) return true;
    if (address.scheme() != QLatin1String("http")) return false;
    if (address.host() == QLatin1String("localhost")) return true;
    // Only a literal IP address parses here. Other host names give a null address and are refused
    // without a DNS lookup.
    const QHostAddress host(address.host());
    return !host.isNull() && host.isLoopback();
}

bool isAllowedDownloadLink(const QUrl& link) {
    return link.isValid() && link.scheme() == QLatin1String("https") && !link.host().isEmpty();
}

}  // namespace qv::UpdateFeed
