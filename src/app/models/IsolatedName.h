#pragma once
// A file's name as a text on screen shows it: laid out left to right as one unit, whatever its
// script. A name written right to left keeps its extension at its end (".pdf" last, not first),
// a text that is only the name is laid out and aligned left to right, and a name inside a
// sentence moves none of the words around it. Only for showing: never for a name that is edited,
// compared or used as a path. Pure; safe from any thread.

#include <QString>

namespace qv {

// `name` after a left-to-right mark and inside a left-to-right isolate (U+200E, then
// U+2066 … U+2069). The name's own characters that would act instead of showing are shown as
// U+FFFD: embeddings, overrides and isolates (U+202A … U+202E, U+2066 … U+2069), which would lay
// the name out in an order it does not have ("bill\u202Efdp.exe" reading as "billexe.pdf"), and
// control characters and line or paragraph separators, which would break a one-line name and
// hide what follows the break; and the stand-ins for bytes of a name that is not UTF-8
// (bridge/PathText.h), which have no glyph.
QString isolatedName(const QString& name);

}  // namespace qv
