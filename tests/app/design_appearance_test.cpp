// The system's dark mode (over a fake source, and over a fake desktop portal on a private session
// bus) and Reduce Motion read from GNOME's interface settings (over GSettings' memory backend).

#include <gio/gio.h>  // before Qt, which defines `signals`
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include "app/DesignTestApp.h"
#include "design/Motion.h"
#include "design/SystemAppearance.h"

namespace qv {
namespace {

class FakeAppearanceSource final : public AppearanceSource {
public:
    FakeAppearanceSource(bool& dark, int& reads) : dark_(dark), reads_(reads) {}
    bool readIsDark() override {
        ++reads_;
        return dark_;
    }
    void announce() { emit changed(); }

private:
    bool& dark_;
    int& reads_;
};

TEST(SystemAppearance, ReReadsAfterEachNoticeAndNotifiesOnlyChanges) {
    TestSupport::ensureGuiApplication();
    bool dark = false;
    int reads = 0;
    auto source = std::make_unique<FakeAppearanceSource>(dark, reads);
    FakeAppearanceSource* fake = source.get();
    SystemAppearance appearance(std::move(source));
    EXPECT_FALSE(appearance.isDark());
    EXPECT_EQ(reads, 1);
    QSignalSpy changes(&appearance, &SystemAppearance::isDarkChanged);

    // The system turns dark; two notices within the delay schedule two re-reads, one change.
    dark = true;
    fake->announce();
    fake->announce();
    EXPECT_EQ(reads, 1);  // nothing is read before the delay
    ASSERT_TRUE(TestSupport::waitUntil([&] { return reads == 3; }));
    EXPECT_TRUE(appearance.isDark());
    EXPECT_EQ(changes.count(), 1);

    // A notice without a change notifies nothing.
    fake->announce();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return reads == 4; }));
    EXPECT_EQ(changes.count(), 1);
}

// A desktop portal that answers the appearance setting from its own thread and connection.
class FakePortal final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit FakePortal(uint scheme) : scheme_(scheme) {}
    void setScheme(uint scheme) { scheme_ = scheme; }

public slots:
    QDBusVariant Read(const QString& space, const QString& key) {
        if (space != "org.freedesktop.appearance" || key != "color-scheme") return QDBusVariant(QString());
        // The portal's Read nests the value in a second variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme_.load())));
    }

private:
    std::atomic<uint> scheme_;
};

class PortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestSupport::ensureGuiApplication();
        // Never on the user's own bus: the fake portal would stand in for the desktop's.
        if (qgetenv("QV_PRIVATE_SESSION_BUS") != "1") GTEST_SKIP() << "needs a private session bus";
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(
                "org.freedesktop.portal.Desktop")) {
            GTEST_SKIP() << "a real desktop portal runs on this bus";
        }
    }
    void TearDown() override {
        if (portal) {
            QDBusConnection::disconnectFromBus("fake-portal");
            thread.quit();
            thread.wait();
            delete portal;
        }
    }

    void startPortal(uint scheme) {
        portal = new FakePortal(scheme);
        portal->moveToThread(&thread);
        thread.start();
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-portal");
        ASSERT_TRUE(bus.registerObject("/org/freedesktop/portal/desktop", portal,
                                       QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService("org.freedesktop.portal.Desktop"));
    }

    // Sets the portal's answer and has another process send the portal's change notice.
    void announce(uint scheme) {
        portal->setScheme(scheme);
        const int status = QProcess::execute(
            "dbus-send", {"--session", "--type=signal", "/org/freedesktop/portal/desktop",
                          "org.freedesktop.portal.Settings.SettingChanged",
                          "string:org.freedesktop.appearance", "string:color-scheme",
                          "variant:uint32:" + QString::number(scheme)});
        ASSERT_EQ(status, 0);
    }

    QThread thread;
    FakePortal* portal = nullptr;
};

TEST_F(PortalTest, WithoutAPortalTheSystemReadsLight) {
    const bool activatable = QDBusConnection::sessionBus()
                                 .interface()
                                 ->activatableServiceNames()
                                 .value()
                                 .contains("org.freedesktop.portal.Desktop");
    if (activatable) GTEST_SKIP() << "the bus would start a real portal";
    EXPECT_FALSE(SystemAppearance(makePortalAppearanceSource()).isDark());
}

TEST_F(PortalTest, ReadsPreferDarkAndFollowsTheChangeSignal) {
    startPortal(1);
    SystemAppearance appearance(makePortalAppearanceSource());
    EXPECT_TRUE(appearance.isDark());

    QSignalSpy changes(&appearance, &SystemAppearance::isDarkChanged);
    announce(2);  // prefer light
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !appearance.isDark(); }));
    EXPECT_EQ(changes.count(), 1);

    announce(0);  // no preference reads as light: no change
    announce(1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return appearance.isDark(); }));
    EXPECT_EQ(changes.count(), 2);
}

TEST(Motion, ReduceMotionFollowsGnomeEnableAnimations) {
    TestSupport::ensureGuiApplication();
    g_autoptr(GSettingsSchema) schema = g_settings_schema_source_lookup(
        g_settings_schema_source_get_default(), "org.gnome.desktop.interface", TRUE);
    if (!schema) GTEST_SKIP() << "GNOME's interface schema is not installed";
    ASSERT_STREQ(g_getenv("GSETTINGS_BACKEND"), "memory");  // never touch the user's settings
    g_autoptr(GSettings) settings = g_settings_new("org.gnome.desktop.interface");
    g_settings_set_boolean(settings, "enable-animations", TRUE);

    Motion motion;
    EXPECT_FALSE(motion.reduceMotion());
    QSignalSpy changes(&motion, &Motion::reduceMotionChanged);
    g_settings_set_boolean(settings, "enable-animations", FALSE);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return motion.reduceMotion(); }));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(Motion().reduceMotion());  // a new reader starts from the stored value
    g_settings_set_boolean(settings, "enable-animations", TRUE);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !motion.reduceMotion(); }));

    EXPECT_EQ(Motion::pressDuration(), 140);
    EXPECT_EQ(Motion::hoverDuration(), 130);
    EXPECT_EQ(Motion::curve(), (QVariantList{0.23, 1.0, 0.32, 1.0, 1.0, 1.0}));
}

}  // namespace
}  // namespace qv

#include "design_appearance_test.moc"
