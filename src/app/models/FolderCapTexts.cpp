/*
 * Turns the cuts it is given into English sentences and keeps no state of its own. Without cuts
 * both texts are empty. With cuts, the notice is a row of whole sentences, one for the cap and one
 * per cut, while the search detail folds all cuts into a single sentence. Places appear in the
 * order of the cuts.
 */
#include "models/FolderCapTexts.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

#include "bridge/PathText.h"

namespace qv::FolderCapTexts {
namespace {

// The place's display name; its id when it is not among `places`.
QString placeName(const std::string& placeID, const std::vector<CloudRoot>& places) {
    // A linear search; the first place with this id gives the name.
    const auto found = std::find_if(places.begin(), places.end(),
                                    [&](const CloudRoot& place) { return place.id == placeID; });
    return toQString(found != places.end() ? found->displayName : placeID);
}

// "a", "a and b", "a, b and c".
QString listed(const QStringList& parts) {
    // With no part, last() below would have nothing to return, and with one there is nothing to
    // set "and" between. An empty list gives an empty string, a single part comes back as it is.
    if (parts.size() <= 1) return parts.join(QString());
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           parts.last();
}

}  // namespace

QString folderCount(std::size_t count) {
    // The locale is fixed so that the digits are grouped as the English sentences need, whatever
    // the system's own locale. The cast picks one overload of toString on every platform, whatever
    // type std::size_t stands for there.
    return QLocale(QLocale::English).toString(static_cast<qulonglong>(count));
}

QString notice(const std::vector<IndexWork::CapCut>& cuts, const std::vector<CloudRoot>& places,
               std::size_t cap) {
    if (cuts.empty()) return {};
    QStringList sentences{
        QStringLiteral("Wendix indexes and watches at most %1 folders.").arg(folderCount(cap))};
    for (const IndexWork::CapCut& cut : cuts) {
        const QString name = placeName(cut.placeID, places);
        if (cut.indexed == 0) {
            sentences.append(QStringLiteral("%1: left out, no folder indexed.").arg(name));
        } else if (cut.indexed == 1) {
            sentences.append(
                QStringLiteral("%1: the folder nearest its top is indexed, deeper ones are left out.")
                    .arg(name));
        } else {
            // Name and number go into one arg call, which fills both in a single pass, so a place
            // whose name holds "%2" is shown as it is.
            sentences.append(QStringLiteral("%1: the %2 folders nearest its top are indexed, "
                                            "deeper ones are left out.")
                                 .arg(name, folderCount(cut.indexed)));
        }
    }
    return sentences.join(QLatin1Char(' '));
}

QString searchDetail(const std::vector<IndexWork::CapCut>& cuts,
                     const std::vector<CloudRoot>& places, std::size_t cap) {
    if (cuts.empty()) return {};
    QStringList missing;
    for (const IndexWork::CapCut& cut : cuts) {
        const QString name = placeName(cut.placeID, places);
        // One place with no folder indexed and one held in part, named A and B, read "all of A and
        // deeper folders of B".
        missing.append(cut.indexed == 0 ? QStringLiteral("all of %1").arg(name)
                                        : QStringLiteral("deeper folders of %1").arg(name));
    }
    return QStringLiteral("Wendix indexes at most %1 folders, so %2 are left out. Browse for it, "
                          "or make a new one.")
        .arg(folderCount(cap), listed(missing));
}

}  // namespace qv::FolderCapTexts
