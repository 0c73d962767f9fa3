#pragma once
// Icons as QML sees them: the URL that draws a symbol, a theme icon, a file's or folder's icon or
// the brand mark, and the rules that choose between them (which symbol and colour a place's kind
// gets). Making the singleton sets the icon theme and adds the
// image providers to the engine that makes it.
//
// Thread rules: main thread.

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "design/Palette.h"

class QQmlEngine;
class QJSEngine;

namespace qv {

class Icons final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hasBrandMark READ hasBrandMark CONSTANT)
    Q_PROPERTY(double brandAspect READ brandAspect CONSTANT)
    Q_PROPERTY(QString brandFallbackSymbol READ brandFallbackSymbol CONSTANT)
    Q_PROPERTY(QStringList symbolNames READ symbolNames CONSTANT)

public:
    // Icons whose brand mark comes from the template at `brandTemplatePath`.
    explicit Icons(QString brandTemplatePath, QObject* parent = nullptr);

    // The singleton of `engine`, with the application's own brand template; adds the providers.
    static Icons* create(QQmlEngine* engine, QJSEngine*);
    // Sets the theme and adds the three image providers to `engine` (once per engine).
    static void install(QQmlEngine& engine, const QString& brandTemplatePath);

    bool hasBrandMark() const { return hasBrandMark_; }
    static double brandAspect();
    static QString brandFallbackSymbol();
    // Every symbol name the icon table maps.
    static QStringList symbolNames();

    // image://qvsymbol URL of the symbol in `color`.
    Q_INVOKABLE static QUrl symbol(const QString& name, const QColor& color);
    // image://qvbrand URL of the mark in `color`; empty when the template is missing.
    Q_INVOKABLE QUrl brandMark(const QColor& color) const;
    // image://qvicon URL of the icon of the file-system object at `path`; empty when nothing
    // exists there (checked on every call).
    Q_INVOKABLE static QUrl folderIcon(const QString& path);
    // image://qvicon URL of the icon of the file type `path` names; empty when there is none.
    Q_INVOKABLE static QUrl typeIcon(const QString& path);

    // The symbol drawn for a place of `kind` whose folder is missing.
    Q_INVOKABLE static QString placeSymbol(const QString& kind);
    // Its colour: faint for local places, the accent for every other kind.
    Q_INVOKABLE static QColor placeSymbolColor(const qv::Palette& palette, const QString& kind);

private:
    QString brandTemplatePath_;
    bool hasBrandMark_;
};

}  // namespace qv
