// The observable preferences over a real settings file: what is set is stored and read back by
// the next run, each real change is announced once, and a damaged value reads as its default.

#include <gtest/gtest.h>

#include <QMetaProperty>
#include <QSignalSpy>

#include <memory>
#include <string>
#include <vector>

#include "core/TempTree.h"
#include "services/Preferences.h"
#include "storage/PreferencesFile.h"
#include "storage/Settings.h"

namespace qv {
namespace {

using TestSupport::TempTree;

class PreferencesTest : public ::testing::Test {
protected:
    std::string file() const { return tree.path("config/settings.json"); }
    // A new run's preferences over the same file.
    std::unique_ptr<Preferences> open() const {
        return std::make_unique<Preferences>(std::make_shared<Settings>(file()));
    }
    // The properties the object declares itself, one per preference.
    static std::vector<QMetaProperty> properties() {
        std::vector<QMetaProperty> found;
        const QMetaObject& meta = Preferences::staticMetaObject;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            found.push_back(meta.property(i));
        return found;
    }
    // A value of the property's type other than `current`.
    static QVariant another(const QVariant& current) {
        switch (current.typeId()) {
            case QMetaType::Bool:
                return !current.toBool();
            case QMetaType::Int:
                return current.toInt() + 7;
            default:
                return current.toString() == "dark" ? QStringLiteral("light")
                                                    : QStringLiteral("dark");
        }
    }

    TempTree tree;
};

TEST_F(PreferencesTest, EachPreferenceIsStoredAnnouncedOnceAndReadBackByTheNextRun) {
    ASSERT_EQ(properties().size(), 13U);
    auto first = open();
    std::vector<std::pair<QMetaProperty, QVariant>> chosen;
    for (const QMetaProperty& property : properties()) {
        SCOPED_TRACE(property.name());
        ASSERT_TRUE(property.hasNotifySignal());
        ASSERT_TRUE(property.isWritable());
        QSignalSpy announced(first.get(), property.notifySignal());
        const QVariant before = property.read(first.get());
        const QVariant value = another(before);
        ASSERT_TRUE(property.write(first.get(), value));
        EXPECT_EQ(property.read(first.get()), value);
        EXPECT_EQ(announced.count(), 1);
        ASSERT_TRUE(property.write(first.get(), value));  // the same again: nothing to announce
        EXPECT_EQ(announced.count(), 1);
        chosen.emplace_back(property, value);
    }
    first.reset();  // the run ends, and what it did not write yet is written
    auto next = open();
    for (const auto& [property, value] : chosen)
        EXPECT_EQ(property.read(next.get()), value) << property.name();
}

TEST_F(PreferencesTest, AWriteThroughItsKeyOrAResetAnnouncesOnlyWhatChanged) {
    auto preferences = open();
    QSignalSpy shrink(preferences.get(), &Preferences::reduceSizeByDefaultChanged);
    QSignalSpy target(preferences.get(), &Preferences::reduceTargetMBChanged);
    QSignalSpy rename(preferences.get(), &Preferences::renameEnabledChanged);
    preferences->set(Settings::reduceSizeByDefault, true);
    preferences->set(Settings::reduceTargetMB, 10);  // its default: no change
    EXPECT_EQ(shrink.count(), 1);
    EXPECT_EQ(target.count(), 0);

    preferences->set(Settings::reduceTargetMB, 3);
    preferences->restoreDefaults({Settings::reduceTargetMB.name});
    EXPECT_FALSE(preferences->reduceSizeByDefault());
    EXPECT_EQ(preferences->reduceTargetMB(), 3);
    EXPECT_EQ(shrink.count(), 2);
    EXPECT_EQ(target.count(), 1);
    EXPECT_EQ(rename.count(), 0);
}

// The folders hidden from the suggestions are shown in Settings, which follows the list however it
// is written: from the Inbox, by forgetting what was learned, by starting over.
TEST_F(PreferencesTest, TheNeverSuggestListIsAnnouncedWhenItChanges) {
    auto preferences = open();
    QSignalSpy listed(preferences.get(), &Preferences::neverSuggestPathsChanged);
    preferences->set(Settings::neverSuggestPaths, {"/home/a/Old", "/home/a/Archive"});
    EXPECT_EQ(listed.count(), 1);
    preferences->set(Settings::neverSuggestPaths, {"/home/a/Old", "/home/a/Archive"});
    EXPECT_EQ(listed.count(), 1);  // the same list again
    preferences->set(Settings::neverSuggestPaths, {"/home/a/Archive", "/home/a/Old"});
    EXPECT_EQ(listed.count(), 2);  // its order is what the screen shows
    preferences->restoreDefaults({Settings::neverSuggestPaths.name});
    EXPECT_EQ(listed.count(), 2);
    preferences->restoreDefaults({});
    EXPECT_TRUE(preferences->get(Settings::neverSuggestPaths).empty());
    EXPECT_EQ(listed.count(), 3);
}

TEST_F(PreferencesTest, AStoredValueOfTheWrongKindOrADamagedFileReadsAsTheDefault) {
    {
        PreferencesFile stored(file());
        stored.set("reduceTargetMB", PreferenceValue{std::string("lots")});
        stored.set("renameEnabled", PreferenceValue{std::int64_t{0}});
        stored.set("appearance", PreferenceValue{std::string("blue")});
        stored.set("showMenuBarItem", PreferenceValue{std::string("no")});
    }
    auto preferences = open();
    EXPECT_EQ(preferences->reduceTargetMB(), 10);
    EXPECT_TRUE(preferences->renameEnabled());
    EXPECT_EQ(preferences->appearance(), "dusk");
    EXPECT_TRUE(preferences->showMenuBarItem());

    // An appearance the application does not know is stored as dusk.
    preferences->setAppearance(QStringLiteral("Dark"));
    EXPECT_EQ(preferences->get(Settings::appearance), "dusk");

    preferences->flush();  // written before the file is damaged from outside
    tree.file("config/settings.json", "{ not json");
    auto damaged = open();
    EXPECT_EQ(damaged->appearance(), "dusk");
    EXPECT_EQ(damaged->reduceTargetMB(), 10);
    EXPECT_TRUE(damaged->openWindowOnLanding());
    EXPECT_FALSE(damaged->reduceSizeByDefault());
}

}  // namespace
}  // namespace qv
