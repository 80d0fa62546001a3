#include "backup/engine/operation.h"

Operation::Operation(uint16_t kind) : kind_(kind), buffer_(std::make_unique<uint8_t[]>(kBufferSize)) {}
