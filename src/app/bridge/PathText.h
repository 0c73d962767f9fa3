#pragma once
// Paths between the engine (raw bytes in std::string) and Qt (QString for the views). File names
// on Linux are bytes and need not be UTF-8, so the two conversions are each other's inverse for
// every byte string: a path handed to a view and back names the same file. Valid UTF-8 reads as
// its characters; each byte that is not part of valid UTF-8 reads as the lone low surrogate
// U+DC80 … U+DCFF of its value (as Python's "surrogateescape" does), which no valid UTF-8 yields.
// Qt's own file functions read such a text as another name: a path from `toQString` goes back
// through `toPath` before it reaches the file system. Pure; safe from any thread.

#include <QString>
#include <QStringDecoder>
#include <string>
#include <string_view>

#include "support/CodePoints.h"
#include "support/Text.h"

namespace qv {

// The text of the bytes `path`; `toPath` gives them back unchanged.
inline QString toQString(const std::string& path) {
    const auto utf8 = [&](std::size_t from, std::size_t to) {
        // A byte-order mark that begins a name is one of its characters, not to be skipped.
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                        QStringDecoder::Flag::ConvertInitialBom);
        return QString(
            decode(QByteArrayView(path.data() + from, static_cast<qsizetype>(to - from))));
    };
    if (Text::isValidUtf8(path)) return utf8(0, path.size());
    QString text;
    std::size_t validFrom = 0;
    for (std::size_t at = 0; at < path.size();) {
        const Text::CodePoint next = Text::codePointAt(path, at);
        if (next.value < 0) {
            text += utf8(validFrom, next.begin);
            for (std::size_t byte = next.begin; byte < next.end; ++byte)
                text +=
                    QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(path[byte])));
            validFrom = next.end;
        }
        at = next.end;
    }
    return text + utf8(validFrom, path.size());
}

// The bytes of the path `text` names: UTF-8, with each lone U+DC80 … U+DCFF as the byte it
// stands for. Any other lone surrogate, which no path reads as, is replaced.
inline std::string toPath(const QString& text) {
    std::string path;
    qsizetype validFrom = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar unit = text.at(at);
        if (unit.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
            ++at;  // a character beyond the first plane, whose second half may look like a byte
            continue;
        }
        if (unit.unicode() < 0xDC80 || unit.unicode() > 0xDCFF) continue;
        path += text.sliced(validFrom, at - validFrom).toUtf8().toStdString();
        path += static_cast<char>(text.at(at).unicode() - 0xDC00);
        validFrom = at + 1;
    }
    return path + text.sliced(validFrom).toUtf8().toStdString();
}

}  // namespace qv
