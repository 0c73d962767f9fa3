#pragma once
// The thumbnail on the front page of the document stack: it asks its own loader for the picture
// of `path` at its size times the screen's scale, made by the maker of `thumbnails` (none without
// one), and paints it covering its rectangle with rounded corners: the picture keeps its
// proportions, and what overhangs the rectangle on two sides when they differ from the
// rectangle's is left out.
//
// Thread rules: main thread (the scene graph paints it on the render thread through
// QQuickPaintedItem).

#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "models/ThumbnailLoader.h"
#include "models/Thumbnails.h"

namespace qv {

// Not final: QML makes its instances through a subclass of its own.
class DocumentThumbnail : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::Thumbnails* thumbnails READ thumbnails WRITE setThumbnails
                   NOTIFY thumbnailsChanged)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    // Changed when the file at `path` was written over: the picture is asked for again.
    // Negative while the file is still being written: no picture is made of a part of it.
    Q_PROPERTY(int revision READ revision WRITE setRevision NOTIFY revisionChanged)
    Q_PROPERTY(QSizeF requestSize READ requestSize WRITE setRequestSize NOTIFY requestSizeChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(QSizeF pictureSize READ pictureSize NOTIFY imageChanged)

public:
    explicit DocumentThumbnail(QQuickItem* parent = nullptr);

    // Where the pictures come from. Another one drops the picture shown and asks its maker anew.
    Thumbnails* thumbnails() const { return thumbnails_; }
    void setThumbnails(Thumbnails* thumbnails);

    QString path() const { return path_; }
    void setPath(const QString& path);
    int revision() const { return revision_; }
    void setRevision(int revision);
    // The size asked for, in points (the page's size); a change of it alone asks for nothing.
    QSizeF requestSize() const { return requestSize_; }
    void setRequestSize(const QSizeF& size);
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);
    bool hasImage() const { return !loader_->image().isNull(); }
    QSizeF pictureSize() const { return loader_->image().size(); }

    void paint(QPainter* painter) override;

    // The part of a picture of size `picture` that covers `area`: the centred part with the
    // area's proportions. Empty for an empty picture or area.
    static QRectF shownPart(const QSizeF& picture, const QSizeF& area);

signals:
    void thumbnailsChanged();
    void pathChanged();
    void revisionChanged();
    void requestSizeChanged();
    void radiusChanged();
    void imageChanged();

protected:
    void componentComplete() override;

private:
    // Asks the loader for the picture at the next turn of the event loop, once: a path and a
    // revision changed together (a new current file still being written) are taken together, so
    // that no picture is asked for with the one and not the other.
    void load();
    void loadNow();
    // A loader over the maker of `thumbnails_` (none without), in place of the one before.
    void makeLoader();

    QPointer<Thumbnails> thumbnails_;
    QString path_;
    int revision_ = 0;
    QSizeF requestSize_;
    qreal radius_ = 10;
    bool completed_ = false;
    bool loadAsked_ = false;  // a `loadNow` is queued
    std::unique_ptr<ThumbnailLoader> loader_;
};

}  // namespace qv
