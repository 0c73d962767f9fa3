/*
 * Builds the image URLs that the three providers decode, so both sides must agree on provider
 * names and id layout. `create` runs `install` before making the object, so the providers are in
 * place before QML can ask for a URL. File and folder icons go through `IconCache` to a theme icon
 * name and then to a URL. An empty name becomes an empty URL.
 */
#include "design/Icons.h"

#include <QQmlEngine>

#include "design/BrandMark.h"
#include "design/IconCache.h"
#include "design/IconImageProviders.h"
#include "design/SymbolIcons.h"
#include "model/CloudRoot.h"

namespace qv {
namespace {

// Alpha comes first, so opaque red gives "#ffff0000", the form `QColor::fromString` reads back in
// the providers.
QString colorKey(const QColor& color) { return color.name(QColor::HexArgb); }

QUrl themeIconUrl(const QString& iconName) {
    if (iconName.isEmpty()) return {};
    return QUrl(QStringLiteral("image://qvicon/") + iconName);
}

CloudProviderKind kindOrLocal(const QString& kind) {
    // Text that matches no kind is treated as local, so it gets the local symbol and the faint
    // colour.
    return fromRawValue<CloudProviderKind>(kind.toStdString()).value_or(CloudProviderKind::local);
}

}  // namespace

// `available` must read the member, since the parameter has been moved from by then; this relies
// on `brandTemplatePath_` being declared before `hasBrandMark_`.
Icons::Icons(QString brandTemplatePath, QObject* parent)
    : QObject(parent),
      brandTemplatePath_(std::move(brandTemplatePath)),
      hasBrandMark_(BrandMarks::available(brandTemplatePath_)) {}

Icons* Icons::create(QQmlEngine* engine, QJSEngine*) {
    const QString path = QString::fromLatin1(BrandMarks::resourcePath);
    install(*engine, path);
    return new Icons(path);
}

void Icons::install(QQmlEngine& engine, const QString& brandTemplatePath) {
    SymbolIcons::installIconTheme();
    // The engine owns its providers, so one is created only when the name is free. A second call
    // on the same engine therefore keeps the first brand template path.
    if (!engine.imageProvider(QStringLiteral("qvsymbol"))) {
        engine.addImageProvider(QStringLiteral("qvsymbol"), new SymbolImageProvider);
    }
    if (!engine.imageProvider(QStringLiteral("qvicon"))) {
        engine.addImageProvider(QStringLiteral("qvicon"), new ThemeIconImageProvider);
    }
    if (!engine.imageProvider(QStringLiteral("qvbrand"))) {
        engine.addImageProvider(QStringLiteral("qvbrand"),
                                new BrandImageProvider(brandTemplatePath));
    }
}

double Icons::brandAspect() { return BrandMarks::aspect; }

QString Icons::brandFallbackSymbol() { return QString::fromLatin1(BrandMarks::fallbackSymbol); }

QStringList Icons::symbolNames() { return SymbolIcons::names(); }

QUrl Icons::symbol(const QString& name, const QColor& color) {
    // The colour goes last because the provider splits at the last slash.
    return QUrl(QStringLiteral("image://qvsymbol/") + name + QLatin1Char('/') + colorKey(color));
}

QUrl Icons::brandMark(const QColor& color) const {
    if (!hasBrandMark_) return {};
    return QUrl(QStringLiteral("image://qvbrand/") + colorKey(color));
}

QUrl Icons::folderIcon(const QString& path) { return themeIconUrl(IconCache::folderIcon(path)); }

QUrl Icons::typeIcon(const QString& path) { return themeIconUrl(IconCache::typeIcon(path)); }

QString Icons::placeSymbol(const QString& kind) {
    // The `qv::` is needed: a plain `symbol` would find the member function of this class.
    const std::string_view name = qv::symbol(kindOrLocal(kind));
    // A string view need not end in a null character, so its length is passed along.
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QColor Icons::placeSymbolColor(const Palette& palette, const QString& kind) {
    return kindOrLocal(kind) == CloudProviderKind::local ? palette.inkFaint : palette.accent;
}

}  // namespace qv
