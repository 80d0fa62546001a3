/*
 * Folds host errors into the period's numbers and gives failing calls their usual exit.
 */
#include "platform/dos/dos_errno.h"

#include <cerrno>

namespace dos {

int periodErrno(int hostErrno)
{
    switch (hostErrno) {
    // These constants have the same numbers as the Linux errors they stand for, so they pass
    // unchanged. A host error not listed, such as EAGAIN, becomes eIo.
    case eNoEnt:
    case eIo:
    case eBadF:
    case eNoMem:
    case eAcces:
    case eExist:
    case eXDev:
    case eInval:
    case eMFile:
    case eFBig:
    case eNoSpc:
        return hostErrno;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return eNoEnt;
    case EPERM:
    case EROFS:
    case EBUSY:
    case ETXTBSY:
    case EISDIR:
    case ENOTEMPTY:
        return eAcces;
    case ENFILE:
        return eMFile;
    case EDQUOT:
        return eNoSpc;
    case EOVERFLOW:
        return eFBig;
    default:
        return eIo;
    }
}

int fail(int periodError)
{
    errno = periodError;
    return -1;
}

}  // namespace dos
