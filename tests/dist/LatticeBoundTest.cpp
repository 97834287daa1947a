// The memory figures of the budget refusals: binary units, three digits, and a figure just above
// a whole budget that does not read as the budget itself.
#include "XLatticeBound.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

TEST(LatticeBound, FormatsMemoryFigures) {
    const double gib = double(std::size_t{1} << 30);
    struct Case {
        double bytes;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0 bytes"},           {1023.0, "1023 bytes"},   {1024.0, "1 KiB"},
        {96.0 * 1024, "96 KiB"},    {1.44 * gib, "1.44 GiB"}, {4.0 * gib, "4 GiB"},
        {4.003 * gib, "4.00 GiB"},  {25.1 * gib, "25.1 GiB"}, {879.3 * gib, "879 GiB"},
        {1100.0 * gib, "1.07 TiB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(latticebound::FormatBytes(c.bytes), c.text) << c.bytes;
}

} // namespace
