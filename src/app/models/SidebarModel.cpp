/*
 * Derives the sidebar's badges, colours and watching status from two services, the capture queue
 * and the watching, and keeps hardly any state of its own. The queue's signals are passed on as
 * `badgesChanged` and the watching's as `watchingChanged`, upon which bindings read the getters
 * again. The getters give blank values until both services are set. The colour rules are static
 * and take their state as arguments.
 */
#include "models/SidebarModel.h"

#include "design/Face.h"
#include "models/Sections.h"
#include "models/ServiceWiring.h"

namespace qv {
namespace {

// Zero becomes an empty string rather than "0", which is how a row ends up without badge text.
QString countText(std::size_t count) {
    return count == 0 ? QString() : QString::number(count);
}

bool is(const QString& raw, Section section) {
    return sections::fromRawValue(raw) == section;
}

}  // namespace

SidebarModel::SidebarModel(QObject* parent) : QObject(parent) {}

void SidebarModel::setCaptureQueue(CaptureQueue* queue) {
    // `ServiceWiring` is a friend because `wire` and `unwire`, which belong to such a change of
    // service, are private.
    ServiceWiring::replace(queue_, queue, *this);
}

void SidebarModel::setWatchingService(Watching* watching) {
    ServiceWiring::replace(watching_, watching, *this);
}

void SidebarModel::unwire() {
    // Cuts every connection from the service to this object, whatever the signal. Each pointer is
    // checked by itself, since one service may be set while the other is still null.
    if (watching_) disconnect(watching_, nullptr, this, nullptr);
    if (queue_) disconnect(queue_, nullptr, this, nullptr);
}

void SidebarModel::wire() {
    if (ready()) {
        // Both signals have the same signature, so one loop can connect them; either list changing
        // makes both badge texts be read again.
        for (auto changed : {&CaptureQueue::queueChanged, &CaptureQueue::setAsideChanged})
            connect(queue_, changed, this, &SidebarModel::badgesChanged);
        connect(watching_, &Watching::watchingChanged, this, &SidebarModel::watchingChanged);
    }
    // Sent even when a service is missing, so that bindings fall back to the blank values instead
    // of keeping those of the former service.
    emit servicesChanged();
    emit badgesChanged();
    emit watchingChanged();
}

QString SidebarBadges::of(const QString& section) const {
    if (is(section, Section::inbox)) return inbox;
    if (is(section, Section::setAside)) return setAside;
    return {};
}

SidebarBadges SidebarModel::badges() const {
    if (!ready()) return {};
    return {countText(queue_->files().size()), countText(queue_->recentlySkipped().size())};
}

bool SidebarModel::watching() const { return ready() && watching_->isWatching(); }

QString SidebarModel::watchingLine() const {
    return ready() ? watching_->watchingLine() : QString();
}

QString SidebarModel::statusTooltip() const {
    return watching() ? QString() : QStringLiteral("Fix it");
}

QString SidebarModel::badgeTone(const QString& section) {
    if (is(section, Section::inbox)) return QStringLiteral("accent");
    if (is(section, Section::setAside)) return QStringLiteral("amber");
    return QStringLiteral("quiet");
}

BadgeLook SidebarModel::badgeLook(const Palette& palette, const QString& tone) {
    // The tones are the strings `badgeTone` returns, so the two must change together; an unknown
    // tone gets the plain look without a capsule.
    if (tone == QLatin1String("accent"))
        return {true, accentBadgeFill(), Palette::onLift(), Face::system(11, QFont::Bold)};
    if (tone == QLatin1String("amber"))
        return {true, amberBadgeFill(), amberBadgeText(), Face::system(11, QFont::Bold)};
    return {false, QColor(Qt::transparent), palette.inkFaint, Face::micro()};
}

QColor SidebarModel::iconColor(const Palette& palette, const QString& section, bool selected,
                               bool hasBadge) {
    // Tested before `selected`, so a selected Set aside row with a badge stays amber; without a
    // badge it follows the common rule below.
    if (is(section, Section::setAside) && hasBadge) return palette.amber;
    return selected ? palette.accent : palette.inkFaint;
}

QColor SidebarModel::titleColor(const Palette& palette, bool selected) {
    return selected ? palette.ink : palette.inkDim;
}

QColor SidebarModel::rowFill(const Palette& palette, bool selected, bool hovering) {
    if (selected) return palette.accentSoft;
    if (hovering) return palette.glass;
    return QColor(Qt::transparent);
}

QColor SidebarModel::rowBorder(const Palette& palette, bool selected) {
    return selected ? palette.accentSoftEdge : QColor(Qt::transparent);
}

QColor SidebarModel::statusDotColor(const Palette& palette, bool watching) {
    return watching ? palette.green : palette.amber;
}

QColor SidebarModel::gearColor(const Palette& palette, const QString& shown) {
    return is(shown, Section::settings) ? palette.accent : palette.inkFaint;
}

// Dereferences `watching_` unchecked, so callers test `ready()` first, as `fixWatching` does.
bool SidebarModel::watchCouldNotStart() const {
    const DownloadsWatcher* watcher = watching_->watcher();
    // True only if a watcher exists, is idle and has recorded failed paths; being idle alone does
    // not count as a failure.
    return watcher && !watcher->isWatching() && !watcher->failedPaths().empty();
}

void SidebarModel::fixWatching() {
    // The status button is disabled while watching; nothing needs fixing then.
    if (!ready() || watching()) return;
    // A folder that could not be watched may be readable by now: trying again is the fix.
    watching_->toggleWatching();
    // Asked after the toggle, so the answer describes this attempt and not the one before it.
    if (watchCouldNotStart()) emit reasonsWanted();
}

}  // namespace qv
