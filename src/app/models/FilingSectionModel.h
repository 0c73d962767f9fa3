#pragma once
// The "On every filing" section of the settings beyond its switches (which FilingSection.qml binds
// to the preferences directly): the shrink menu, over the preferences' shrink choice and target,
// and the close-window switch's detail. The menu follows the choice however it is written (the
// Inbox's Shrink action, a reset).
//
// Thread rules: main thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "models/ValueListModel.h"
#include "services/Preferences.h"

namespace qv {

// Not final: QML makes its instances through a subclass of its own.
class FilingSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::Preferences* preferences READ preferences WRITE setPreferences
                   NOTIFY servicesChanged)
    Q_PROPERTY(QString closeInboxWindowDetail READ closeInboxWindowDetail CONSTANT)
    Q_PROPERTY(QAbstractItemModel* shrinkEntries READ shrinkEntries CONSTANT)
    Q_PROPERTY(int shrinkValue READ shrinkValue NOTIFY shrinkChanged)
    Q_PROPERTY(QString shrinkLabel READ shrinkLabel NOTIFY shrinkChanged)

public:
    explicit FilingSectionModel(QObject* parent = nullptr);

    Preferences* preferences() const { return preferences_; }
    void setPreferences(Preferences* preferences);

    // The switch is kept so the choice is remembered, and says that it does nothing here.
    static QString closeInboxWindowDetail();
    // The shrink menu's entries in order, with the roles value, label (ShrinkChoice) and chosen
    // (the entry `shrinkValue` names); made again whenever the choice changes.
    QAbstractItemModel* shrinkEntries() { return &shrinkEntries_; }
    // The entry the stored choice shows as (ShrinkChoice::shownValue); 0 (off) without the
    // preferences.
    int shrinkValue() const;
    QString shrinkLabel() const;
    // An entry of the shrink menu was picked: 0 turns shrinking off (the target stays); a size
    // turns it on with that target, for the Inbox's Shrink action too.
    Q_INVOKABLE void chooseShrink(int value);

signals:
    void servicesChanged();
    void shrinkChanged();

private:
    friend struct ServiceWiring;
    void unwire();
    void wire();

    struct ShrinkEntry {
        int value = 0;
        bool chosen = false;
        bool operator==(const ShrinkEntry&) const = default;
    };
    void makeShrinkEntries();

    QPointer<Preferences> preferences_;
    ValueListModel<ShrinkEntry> shrinkEntries_;
};

}  // namespace qv
