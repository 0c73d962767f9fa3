/*
 * Turns two stored preferences, whether to shrink and the target size, into one menu value and
 * back. A change of either preference raises shrinkChanged, which both refreshes the bound
 * properties and makes the menu's entries again. chooseShrink writes only to the preferences, so
 * the menu learns of a pick by the same path as of a change made elsewhere.
 */
#include "models/FilingSectionModel.h"

#include "models/ServiceWiring.h"
#include "models/ShrinkChoice.h"

namespace qv {

FilingSectionModel::FilingSectionModel(QObject* parent)
    : QObject(parent),
      shrinkEntries_(
          {{"value", [](const ShrinkEntry& entry) { return QVariant(entry.value); }},
           {"label",
            [](const ShrinkEntry& entry) { return QVariant(ShrinkChoice::label(entry.value)); }},
           {"chosen", [](const ShrinkEntry& entry) { return QVariant(entry.chosen); }}},
          this) {
    connect(this, &FilingSectionModel::shrinkChanged, this,
            &FilingSectionModel::makeShrinkEntries);
    // No signal has been raised yet, so the first entries are made by hand; without preferences
    // shrinkValue() is 0.
    makeShrinkEntries();
}

void FilingSectionModel::setPreferences(Preferences* preferences) {
    ServiceWiring::replace(preferences_, preferences, *this);
}

void FilingSectionModel::unwire() {
    if (preferences_) disconnect(preferences_, nullptr, this, nullptr);
}

void FilingSectionModel::wire() {
    if (preferences_) {
        connect(preferences_, &Preferences::reduceSizeByDefaultChanged, this,
                &FilingSectionModel::shrinkChanged);
        connect(preferences_, &Preferences::reduceTargetMBChanged, this,
                &FilingSectionModel::shrinkChanged);
    }
    emit servicesChanged();
    // Raised without preferences too, so that the entries fall back to the value 0.
    emit shrinkChanged();
}

QString FilingSectionModel::closeInboxWindowDetail() {
    return QStringLiteral(
        "Keeps Files windows from piling up behind Wendix. Files can't be asked to close its "
        "windows on this computer, so for now this does nothing.");
}

void FilingSectionModel::makeShrinkEntries() {
    std::vector<ShrinkEntry> entries;
    for (const int value : ShrinkChoice::values())
        entries.push_back({value, value == shrinkValue()});
    shrinkEntries_.update(std::move(entries));
}

int FilingSectionModel::shrinkValue() const {
    if (!preferences_) return 0;
    return ShrinkChoice::shownValue(preferences_->reduceSizeByDefault(),
                                    preferences_->reduceTargetMB());
}

QString FilingSectionModel::shrinkLabel() const {
    return ShrinkChoice::label(shrinkValue());
}

void FilingSectionModel::chooseShrink(int value) {
    if (!preferences_) return;
    const bool on = value > 0;
    // Picking 5 stores on and then the target 5; picking 0 or less stores only off. The two writes
    // can be announced separately, so the entries may be made once in between with the old target.
    preferences_->setReduceSizeByDefault(on);
    if (on) preferences_->setReduceTargetMB(value);
}

}  // namespace qv
