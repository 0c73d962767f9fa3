#pragma once
// Forced into every source file of the engine. Every Qt header defines QT_VERSION, so including
// one anywhere in the engine stops the compile at that line: the engine is plain C++ and the
// application depends on it, never the reverse.
#pragma GCC poison QT_VERSION
