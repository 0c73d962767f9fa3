#pragma once
// The maker of the Inbox's document thumbnails as the views hand it on: the application's services
// carry one (AppServices), and the Inbox gives it to the page that draws the current document
// (DocumentThumbnail). It owns nothing but its share of the maker.
//
// Thread rules: made and read on the main thread; the maker is used as ThumbnailMaker says.

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "models/ThumbnailMaker.h"

namespace qv {

class Thumbnails final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application hands its thumbnail maker to the views.")

public:
    // Over `maker`; without one, no thumbnail is made (the pages show type icons).
    explicit Thumbnails(std::shared_ptr<const ThumbnailMaker> maker, QObject* parent = nullptr)
        : QObject(parent), maker_(std::move(maker)) {}

    const std::shared_ptr<const ThumbnailMaker>& maker() const { return maker_; }

private:
    const std::shared_ptr<const ThumbnailMaker> maker_;
};

}  // namespace qv
