#include "shell/WindowFrame.h"

#include <QString>
#include <QStringList>

#include "storage/PreferencesFile.h"

namespace qv::windowFrame {

std::optional<QRect> read(const PreferencesFile& preferences, const std::string& key) {
    const auto stored = preferences.string(key);
    if (!stored) return std::nullopt;
    const QStringList parts =
        QString::fromStdString(*stored).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4) return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok) return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0) return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

void write(PreferencesFile& preferences, const std::string& key, const QRect& frame) {
    const QString text = QStringLiteral("%1 %2 %3 %4")
                             .arg(frame.x())
                             .arg(frame.y())
                             .arg(frame.width())
                             .arg(frame.height());
    preferences.set(key, PreferenceValue{text.toStdString()});
}

QRect place(const std::optional<QRect>& saved, QSize size, QSize minimum,
            const QList<QRect>& screens, const QRect& primary) {
    if (saved) {
        // The part of the window the user grabs to move it must be reachable.
        constexpr int grip = 40;
        const QRect handle(saved->center().x() - grip / 2, saved->top(), grip, grip);
        for (const QRect& screen : screens) {
            if (screen.contains(handle)) {
                return QRect(saved->topLeft(), saved->size().expandedTo(minimum));
            }
        }
    }
    const QSize opening = size.expandedTo(minimum);
    QRect centred(QPoint(0, 0), opening);
    centred.moveCenter(primary.center());
    return centred;
}

}  // namespace qv::windowFrame
