#include "models/SidebarModel.h"

#include <QAbstractItemModel>

#include "controller/AppController.h"
#include "design/Face.h"
#include "models/Sections.h"

namespace qv {
namespace {

QString countText(std::size_t count) {
    return count == 0 ? QString() : QString::number(count);
}

bool is(const QString& raw, Section section) {
    return sections::fromRawValue(raw) == section;
}

}  // namespace

SidebarModel::SidebarModel(QObject* parent) : QObject(parent) {}

AppController* SidebarModel::controller() const { return controller_; }

void SidebarModel::setController(AppController* controller) {
    if (controller_ == controller) return;
    if (controller_) {
        disconnect(controller_, nullptr, this, nullptr);
        disconnect(&controller_->watching(), nullptr, this, nullptr);
        disconnect(&controller_->captureQueue(), nullptr, this, nullptr);
        disconnect(controller_->captureQueue().skippedModel(), nullptr, this, nullptr);
    }
    controller_ = controller;
    if (controller_) {
        connect(&controller_->captureQueue(), &CaptureQueue::queueChanged, this,
                &SidebarModel::badgesChanged);
        connect(&controller_->watching(), &Watching::watchingChanged, this, &SidebarModel::watchingChanged);
        QAbstractItemModel* skipped = controller_->captureQueue().skippedModel();
        connect(skipped, &QAbstractItemModel::modelReset, this, &SidebarModel::badgesChanged);
        connect(skipped, &QAbstractItemModel::rowsInserted, this, &SidebarModel::badgesChanged);
        connect(skipped, &QAbstractItemModel::rowsRemoved, this, &SidebarModel::badgesChanged);
    }
    emit controllerChanged();
    emit badgesChanged();
    emit watchingChanged();
}

QString SidebarBadges::of(const QString& section) const {
    if (is(section, Section::inbox)) return inbox;
    if (is(section, Section::setAside)) return setAside;
    return {};
}

SidebarBadges SidebarModel::badges() const {
    if (!controller_) return {};
    return {countText(controller_->captureQueue().files().size()),
            countText(controller_->captureQueue().recentlySkipped().size())};
}

bool SidebarModel::watching() const { return controller_ && controller_->watching().isWatching(); }

QString SidebarModel::watchingLine() const {
    return controller_ ? controller_->watching().watchingLine() : QString();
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
    if (tone == QLatin1String("accent"))
        return {true, accentBadgeFill(), Palette::onLift(), Face::system(11, QFont::Bold)};
    if (tone == QLatin1String("amber"))
        return {true, amberBadgeFill(), amberBadgeText(), Face::system(11, QFont::Bold)};
    return {false, QColor(Qt::transparent), palette.inkFaint, Face::micro()};
}

QColor SidebarModel::iconColor(const Palette& palette, const QString& section, bool selected,
                               bool hasBadge) {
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

bool SidebarModel::watchCouldNotStart() const {
    const DownloadsWatcher* watcher = controller_->watching().watcher();
    return watcher && !watcher->isWatching() && !watcher->failedPaths().empty();
}

void SidebarModel::fixWatching() {
    // The status button is disabled while watching; nothing needs fixing then.
    if (!controller_ || watching()) return;
    // A folder that could not be watched may be readable by now: trying again is the fix.
    controller_->watching().toggleWatching();
    if (watchCouldNotStart()) emit reasonsWanted();
}

}  // namespace qv
