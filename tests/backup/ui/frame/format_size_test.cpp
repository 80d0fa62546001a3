// The report's sizes from the program's texts.
#include "backup/ui/frame/format_size.h"

#include <gtest/gtest.h>

#include "platform/host/session.h"
#include "platform/win/resources.h"
#include "platform/zapp/zapp.h"

namespace {

// Checks sizes on both sides of each unit's limit. The single decimal is cut, not rounded, so
// 1048575 bytes give 1023.9 Kb, and a zero decimal is left out: 3 Mb and 1024 bytes read "3 Mb".
TEST(FormatSize, BytesKilobytesAndMegabytesWithTheirFractions)
{
    host::Session session;
    zApp app{win::moduleInstance("STOWBY")};
    const struct {
        uint32_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},         {1023, "1023 bytes"},        {1024, "1 Kb"},
        {1536, "1.5 Kb"},       {1048575, "1023.9 Kb"},     {1048576, "1 Mb"},
        {3 * 1048576 + 1024, "3 Mb"}, {0xFFFFFFFFu, "4095.9 Mb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatSize(c.bytes), c.text) << c.bytes;
}

}  // namespace
