/*
 * Paints a file's thumbnail cropped to fill the item, and decides when to ask for a new one. A
 * change of path, revision or Thumbnails goes through load, which queues a single loadNow; that
 * asks the loader, whose imageChanged then brings a repaint. A loader exists from construction on,
 * so painting and the image properties read it without a null check.
 */
#include "models/DocumentThumbnail.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "bridge/PathText.h"

namespace qv {

DocumentThumbnail::DocumentThumbnail(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    makeLoader();
}

void DocumentThumbnail::setThumbnails(Thumbnails* thumbnails) {
    if (thumbnails_ == thumbnails) return;
    thumbnails_ = thumbnails;
    emit thumbnailsChanged();
    // Read before makeLoader, which discards the old loader together with its picture; the loss is
    // then announced below.
    const bool hadImage = hasImage();
    makeLoader();
    if (hadImage) {
        emit imageChanged();
        update();
    }
    load();
}

void DocumentThumbnail::makeLoader() {
    // Destroying the old loader also ends its connection, so a picture it was still making cannot
    // show up under the new source.
    loader_ = std::make_unique<ThumbnailLoader>(thumbnails_ ? thumbnails_->maker() : nullptr);
    connect(loader_.get(), &ThumbnailLoader::imageChanged, this, [this] {
        emit imageChanged();
        update();
    });
}

void DocumentThumbnail::setPath(const QString& path) {
    if (path_ == path) return;
    path_ = path;
    emit pathChanged();
    load();
}

void DocumentThumbnail::setRevision(int revision) {
    if (revision_ == revision) return;
    revision_ = revision;
    emit revisionChanged();
    load();
}

void DocumentThumbnail::setRequestSize(const QSizeF& size) {
    if (requestSize_ == size) return;
    requestSize_ = size;
    emit requestSizeChanged();
}

void DocumentThumbnail::setRadius(qreal radius) {
    if (qFuzzyCompare(radius_, radius)) return;
    radius_ = radius;
    emit radiusChanged();
    update();
}

void DocumentThumbnail::componentComplete() {
    QQuickPaintedItem::componentComplete();
    completed_ = true;
    load();
}

void DocumentThumbnail::load() {
    // Until the component is complete QML may still be setting properties; componentComplete asks
    // once they are in place.
    if (!completed_ || loadAsked_) return;
    loadAsked_ = true;
    QMetaObject::invokeMethod(this, &DocumentThumbnail::loadNow, Qt::QueuedConnection);
}

void DocumentThumbnail::loadNow() {
    // Cleared before the request, so that a later change can queue another.
    loadAsked_ = false;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // At scale 2, also assumed without a screen, a request of 120 by 160 points asks for 240 by
    // 320 pixels.
    const qreal scale = screen ? screen->devicePixelRatio() : 2;
    const bool drawn = !path_.isEmpty() && revision_ >= 0;
    loader_->load(drawn ? std::optional<std::string>(toPath(path_)) : std::nullopt,
                 (requestSize_ * scale).toSize());
}

void DocumentThumbnail::paint(QPainter* painter) {
    const QImage& image = loader_->image();
    if (image.isNull()) return;
    const QRectF area = boundingRect();
    QPainterPath corners;
    corners.addRoundedRect(area, radius_, radius_);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(corners);
    painter->drawImage(area, image, shownPart(image.size(), area.size()));
}

QRectF DocumentThumbnail::shownPart(const QSizeF& picture, const QSizeF& area) {
    if (picture.isEmpty() || area.isEmpty()) return {};
    // The largest rectangle of the area's proportions that fits in the picture: for a 200 by 300
    // picture and a square area it is 200 by 200, placed at (0, 50), which leaves out 50 pixels
    // above and below.
    const QSizeF part = area.scaled(picture, Qt::KeepAspectRatio);
    return {QPointF((picture.width() - part.width()) / 2, (picture.height() - part.height()) / 2),
            part};
}

}  // namespace qv
