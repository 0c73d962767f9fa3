#pragma once
// What an item shows, as far as a click cares: declared inside the item, a change of `shows`
// while the item is visible is a change of the screen under the pointer, which the item's
// window's ClickGuard is told. The value the item starts with is no change; nor is a change
// while the item is out of sight (what shows when it comes back is a change of its own).
//
// Thread rules: main thread.

#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace qv {

// Not final: QML makes its instances through a subclass of its own.
class ScreenContent : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QVariant shows READ shows WRITE setShows NOTIFY showsChanged)

public:
    explicit ScreenContent(QObject* parent = nullptr);

    QVariant shows() const { return shows_; }
    void setShows(const QVariant& shows);

    void classBegin() override {}
    void componentComplete() override { complete_ = true; }

signals:
    void showsChanged();

private:
    QVariant shows_;
    bool complete_ = false;
};

}  // namespace qv
