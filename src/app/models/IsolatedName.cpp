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
    shown.reserve(name.size() + 3);
    for (const QChar c : name) shown.append(actsInsteadOfShowing(c) ? QChar::ReplacementCharacter : c);
    shown.append(QChar(u'\u2069'));
    return shown;
}

}  // namespace qv
