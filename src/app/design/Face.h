#pragma once
// The seven text styles, and the plain interface font at a given size. Sizes are logical pixels
// and may be fractional; the family is set explicitly so that every desktop draws the same face.
//
// Thread rules: main thread (a QML singleton). The fonts are built when first asked for, after
// the application object exists, because the size conversion needs the screen's logical DPI.

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qv {

class Face final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QFont title READ title CONSTANT)
    Q_PROPERTY(QFont heading READ heading CONSTANT)
    Q_PROPERTY(QFont row READ row CONSTANT)
    Q_PROPERTY(QFont body READ body CONSTANT)
    Q_PROPERTY(QFont label READ label CONSTANT)
    Q_PROPERTY(QFont micro READ micro CONSTANT)
    Q_PROPERTY(QFont caps READ caps CONSTANT)

public:
    static constexpr const char* family = "Noto Sans";

    explicit Face(QObject* parent = nullptr);

    static QFont title();    // 21, semibold: screen titles
    static QFont heading();  // 16, semibold: the word mark
    static QFont row();      // 13.5, semibold: row names, notice titles
    static QFont body();     // 13: running text, setting titles
    static QFont label();    // 12: subtitles, notice details
    static QFont micro();    // 11: small links, chips, captions
    static QFont caps();     // 10, bold: upper-case captions

    // The interface face at `pixels` logical pixels and `weight` (a QFont::Weight value).
    Q_INVOKABLE static QFont system(double pixels, int weight = QFont::Normal);
    // `font` with `pixels` of extra space after every letter.
    Q_INVOKABLE static QFont tracked(const QFont& font, double pixels);
    // The size in logical pixels a font of this module is drawn at.
    static double pixelSize(const QFont& font);
};

}  // namespace qv
