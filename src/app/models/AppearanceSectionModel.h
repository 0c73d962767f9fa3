#pragma once
// The Appearance section of the settings: a card per look and the switch that hands Light and Dark
// to the system, over the application's Appearance (models/Appearance.h), whose state it shows
// as it is and whose choices it makes. AppearanceSection.qml lays it out.
//
// Thread rules: main thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "models/Appearance.h"
#include "models/ValueListModel.h"

namespace qv {

// Not final: QML makes its instances through a subclass of its own.
class AppearanceSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::Appearance* appearance READ appearance WRITE setAppearance
                   NOTIFY servicesChanged)
    Q_PROPERTY(QAbstractItemModel* themeCards READ themeCards CONSTANT)
    Q_PROPERTY(bool followSystem READ followSystem NOTIFY choiceChanged)
    Q_PROPERTY(QString followDetail READ followDetail NOTIFY choiceChanged)

public:
    explicit AppearanceSectionModel(QObject* parent = nullptr);

    // Follows the appearance's choice, its following switch and the system's mode once set.
    Appearance* appearance() const { return appearance_; }
    void setAppearance(Appearance* appearance);

    // One card per appearance, dusk, light and dark, with the roles option, name, selected,
    // auto, caption and captionAccent. `auto`: following the system applies to it (light and
    // dark); the caption is "default" for dusk, "from the system" (in the accent) on the chosen
    // card while following, else empty. Made again whenever the choice changes.
    QAbstractItemModel* themeCards() { return &themeCards_; }
    bool followSystem() const;
    QString followDetail() const;
    // A card was clicked: following the system stops (also when the card was chosen already),
    // then `option` is the appearance.
    Q_INVOKABLE void chooseAppearance(const QString& option);
    // Follows the system's dark mode or stops following it.
    Q_INVOKABLE void setFollowSystem(bool on);

signals:
    void servicesChanged();
    // The choice, the following switch or the system's mode changed.
    void choiceChanged();

private:
    friend struct ServiceWiring;
    void unwire();
    void wire();

    struct ThemeCard {
        QString option;
        QString name;
        bool selected = false;
        bool automatic = false;
        QString caption;
        bool captionAccent = false;
        bool operator==(const ThemeCard&) const = default;
    };
    void makeThemeCards();

    QPointer<Appearance> appearance_;
    ValueListModel<ThemeCard> themeCards_;
};

}  // namespace qv
