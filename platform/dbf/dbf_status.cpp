/*
 * Gives each Status a fixed text for messages.
 */
#include "platform/dbf/dbf_status.h"

namespace dbf {

const char* statusName(Status s)
{
    // Without a default label, compilers can warn when a new Status has no text here.
    switch (s) {
    case Status::ok: return "ok";
    case Status::after: return "after";
    case Status::eof: return "eof";
    case Status::notOpen: return "not open";
    case Status::openFailed: return "open failed";
    case Status::createFailed: return "create failed";
    case Status::readFailed: return "read failed";
    case Status::writeFailed: return "write failed";
    case Status::corrupt: return "corrupt";
    case Status::badField: return "bad field";
    case Status::badValue: return "bad value";
    case Status::badRecord: return "bad record";
    case Status::duplicateKey: return "duplicate key";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "unknown";
}

}  // namespace dbf
