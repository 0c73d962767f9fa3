#include "shell/WindowFrame.h"

namespace qv::windowFrame {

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
