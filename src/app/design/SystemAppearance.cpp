#include "design/SystemAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTimer>

namespace qv {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
constexpr uint preferDark = 1;
// A portal that hangs must not hold up drawing for long.
constexpr int readTimeoutMs = 1000;

// The portal nests the value in one or two variants, depending on its version.
uint unwrapScheme(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value.toUInt();
}

class PortalAppearanceSource final : public AppearanceSource {
    Q_OBJECT

public:
    // The notice is taken from any sender: it only triggers a re-read from the portal itself, and
    // matching by the portal's name would miss a portal that appears after the first look.
    PortalAppearanceSource() {
        // The slot's parameter types are looked up by name when connecting: make sure the
        // variant type is known by then.
        qRegisterMetaType<QDBusVariant>();
        QDBusConnection::sessionBus().connect(
            QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
            SLOT(settingChanged(QString, QString, QDBusVariant)));
    }

    bool readIsDark() override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return false;
        QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath,
                                                           settingsInterface, QStringLiteral("Read"));
        call << appearanceNamespace << colorSchemeKey;
        const QDBusMessage reply = bus.call(call, QDBus::Block, readTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
        return unwrapScheme(reply.arguments().constFirst()) == preferDark;
    }

private slots:
    void settingChanged(const QString& space, const QString& key, const QDBusVariant&) {
        if (space == appearanceNamespace && key == colorSchemeKey) emit changed();
    }
};

}  // namespace

std::unique_ptr<AppearanceSource> makePortalAppearanceSource() {
    return std::make_unique<PortalAppearanceSource>();
}

SystemAppearance::SystemAppearance(std::unique_ptr<AppearanceSource> source, QObject* parent)
    : QObject(parent), source_(std::move(source)), isDark_(source_->readIsDark()) {
    connect(source_.get(), &AppearanceSource::changed, this,
            [this] { QTimer::singleShot(rereadDelay, this, &SystemAppearance::reread); });
}

SystemAppearance::~SystemAppearance() = default;

void SystemAppearance::reread() {
    const bool value = source_->readIsDark();
    if (value == isDark_) return;
    isDark_ = value;
    emit isDarkChanged();
}

}  // namespace qv

#include "SystemAppearance.moc"
