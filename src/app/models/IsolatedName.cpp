/*
 * Copies the name unit by unit into its display form. A valid surrogate pair passes whole; a unit
 * that would steer the layout, or half a pair, becomes one U+FFFD.
 */
#include "models/IsolatedName.h"

namespace qv {
namespace {

bool actsInsteadOfShowing(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'\u202A' && u <= u'\u202E') || (u >= u'\u2066' && u <= u'\u2069') ||
           c.category() == QChar::Other_Control || u == u'\u2028' || u == u'\u2029';
}

}  // namespace

QString isolatedName(const QString& name) {
    QString shown = QStringLiteral(u"\u200E\u2066");
    // Two units go in front and one behind; each replacement is one unit for one.
    shown.reserve(name.size() + 3);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // Pairs are tested first, or an emoji would show as two replacement characters.
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            shown.append(c).append(name.at(++i));
        } else {
            // A lone surrogate stands for a byte of a name that is not UTF-8 (PathText.h).
            shown.append(actsInsteadOfShowing(c) || c.isSurrogate() ? QChar::ReplacementCharacter
                                                                    : c);
        }
    }
    shown.append(QChar(u'\u2069'));
    return shown;
}

}  // namespace qv
