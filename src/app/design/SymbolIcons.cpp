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
};

// Symbol name -> symbolic icon of the theme. Where Adwaita has no glyph of the same shape, the
// closest one in meaning stands in.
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
    Entry{"clock.arrow.circlepath", "document-open-recent-symbolic"},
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
    Entry{"tray", "mail-unread-symbolic"},
    Entry{"tray.full.fill", "mail-unread-symbolic"},
    Entry{"xmark", "window-close-symbolic"},
    Entry{"xmark.circle.fill", "edit-clear-symbolic"},
};

}  // namespace

QStringList names() {
    QStringList list;
    for (const Entry& entry : table) list.append(QString::fromLatin1(entry.symbol));
    return list;
}

QString themeIconName(const QString& symbol) {
    for (const Entry& entry : table) {
        if (symbol == QLatin1String(entry.symbol)) return QString::fromLatin1(entry.icon);
    }
    return {};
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
    const QString iconName = themeIconName(symbol);
    if (iconName.isEmpty() || size.isEmpty() || !QIcon::hasThemeIcon(iconName)) return {};
    const QImage shape = QIcon::fromTheme(iconName).pixmap(size).toImage();
    if (shape.isNull()) return {};
    return tinted(shape, color);
}

}  // namespace qv::SymbolIcons
