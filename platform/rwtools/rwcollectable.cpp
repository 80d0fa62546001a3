/*
 * Orders objects by address with std::less, which gives a total order even for unrelated pointers,
 * where the plain operator promises none.
 */
#include "platform/rwtools/rwcollectable.h"

#include <functional>

int RWCollectable::compareTo(const RWCollectable* other) const
{
    if (std::less<const RWCollectable*>()(this, other))
        return -1;
    return this == other ? 0 : 1;
}
