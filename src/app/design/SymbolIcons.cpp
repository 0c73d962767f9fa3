#include "design/SymbolIcons.h"

#include <QIcon>
#include <QPainter>
#include <QStandardPaths>
#include <array>
#include <utility>

namespace qv::SymbolIcons {
namespace {

struct Entry {
    const char* symbol;
    const char* icon;
    // The icon set the icon is taken from by its file below `icons/` of the desktop's data folders
    // (`<set>/<icon>.svg`); none: the theme's icon of that name.
    const char* set = nullptr;
};

// Symbol name -> symbolic icon of the theme. Where Adwaita has no glyph of the same shape, the
// same shape is taken from Breeze's icons; only where neither has one, the closest one in meaning
// stands in.
constexpr std::array table{
    Entry{"archivebox", "package-x-generic-symbolic"},
    Entry{"arrow.down.circle", "go-down-symbolic"},
    Entry{"arrow.down.circle.fill", "go-bottom-symbolic"},
    Entry{"arrow.turn.down.left", "mail-reply-sender-symbolic"},
    Entry{"arrow.up.forward", "go-jump-symbolic"},
    Entry{"checkmark", "object-select-symbolic"},
    Entry{"checkmark.circle.fill", "emblem-ok-symbolic"},
    Entry{"chevron.left", "go-previous-symbolic"},
    Entry{"chevron.right", "go-next-symbolic"},
    Entry{"chevron.up.chevron.down", "pan-down-symbolic"},
    Entry{"clock", "preferences-system-time-symbolic"},
    Entry{"clock.arrow.circlepath", "actions/16/deep-history", "breeze"},
    Entry{"cloud", "weather-overcast-symbolic"},
    Entry{"cloud.fill", "weather-overcast-symbolic"},
    Entry{"doc", "text-x-generic-symbolic"},
    Entry{"exclamationmark.circle.fill", "dialog-error-symbolic"},
    Entry{"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
    Entry{"folder", "folder-symbolic"},
    Entry{"folder.badge.plus", "folder-new-symbolic"},
    Entry{"folder.fill", "folder-symbolic"},
    Entry{"gearshape", "emblem-system-symbolic"},
    Entry{"icloud", "weather-overcast-symbolic"},
    Entry{"lock", "changes-prevent-symbolic"},
    Entry{"magnifyingglass", "system-search-symbolic"},
    Entry{"pencil", "document-edit-symbolic"},
    Entry{"plus", "list-add-symbolic"},
    Entry{"return", "mail-reply-sender-symbolic"},
    Entry{"shippingbox", "package-x-generic-symbolic"},
    Entry{"text.cursor", "insert-text-symbolic"},
    Entry{"trash", "user-trash-symbolic"},
    Entry{"tray", "places/16/mail-folder-inbox", "breeze"},
    Entry{"tray.full.fill", "actions/symbolic/mail-inbox-symbolic", "breeze"},
    Entry{"xmark", "window-close-symbolic"},
    Entry{"xmark.circle.fill", "edit-clear-symbolic"},
};

const Entry* entryOf(const QString& symbol) {
    for (const Entry& entry : table) {
        if (symbol == QLatin1String(entry.symbol)) return &entry;
    }
    return nullptr;
}

// The icon of `entry` at `size`; a null image when it is not installed.
QImage shapeOf(const Entry& entry, QSize size) {
    const QString name = QString::fromLatin1(entry.icon);
    if (!entry.set) {
        if (!QIcon::hasThemeIcon(name)) return {};
        return QIcon::fromTheme(name).pixmap(size).toImage();
    }
    const QString file = QStandardPaths::locate(
        QStandardPaths::GenericDataLocation,
        QStringLiteral("icons/%1/%2.svg").arg(QLatin1String(entry.set), name));
    if (file.isEmpty()) return {};
    return QIcon(file).pixmap(size).toImage();
}

}  // namespace

QStringList names() {
    QStringList list;
    for (const Entry& entry : table) list.append(QString::fromLatin1(entry.symbol));
    return list;
}

QString themeIconName(const QString& symbol) {
    const Entry* entry = entryOf(symbol);
    return entry ? QString::fromLatin1(entry->icon) : QString();
}

void installIconTheme() {
    // Headless platforms search only the application's resources; add the desktop's icon folders.
    QStringList searchPaths = QIcon::themeSearchPaths();
    const QStringList desktopFolders = QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
    for (const QString& folder : desktopFolders) {
        if (!searchPaths.contains(folder)) searchPaths.append(folder);
    }
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
}

QImage tinted(const QImage& image, const QColor& color) {
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    return result;
}

QImage render(const QString& symbol, QSize size, const QColor& color) {
    const Entry* entry = entryOf(symbol);
    if (!entry || size.isEmpty()) return {};
    const QImage shape = shapeOf(*entry, size);
    if (shape.isNull()) return {};
    return tinted(shape, color);
}

}  // namespace qv::SymbolIcons
