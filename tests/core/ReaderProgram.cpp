// Points the engine at the reading helper of this build before any test or benchmark runs.

#include "platform/ConfinedProcess.h"

namespace {

[[maybe_unused]] const bool readerProgramSet = [] {
    qv::ConfinedProcess::setProgram(QV_READER_PROGRAM);
    return true;
}();

}  // namespace
