#include "platform/FreeMemory.h"

#include <cstdlib>  // defines __GLIBC__ with the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qv::FreeMemory {

void returnToSystem() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

}  // namespace qv::FreeMemory
