#pragma once
// The image providers through which QML draws icons, each addressed by a URL that Icons builds:
//   image://qvsymbol/<symbol name>/<#AARRGGBB>   a symbol of the table, tinted
//   image://qvicon/<theme icon name>            a full-colour theme icon (files, folders)
//   image://qvbrand/<#AARRGGBB>                 the brand mark, tinted
// A request with no size draws at 64 x 64 pixels.
//
// Thread rules: the controls load their images synchronously, so requests come on the main
// thread (theme icons are not safe to load elsewhere). The providers hold no state apart from the
// brand template's path, fixed at construction.

#include <QQuickImageProvider>

namespace qv {

class SymbolImageProvider final : public QQuickImageProvider {
public:
    SymbolImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

class ThemeIconImageProvider final : public QQuickImageProvider {
public:
    ThemeIconImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

class BrandImageProvider final : public QQuickImageProvider {
public:
    explicit BrandImageProvider(QString templatePath);
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    QString templatePath_;
};

}  // namespace qv
