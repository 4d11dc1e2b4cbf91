/*
 * Checks that a byte buffer owns its memory: copies get separate storage, moves empty the source,
 * and a size of 0 counts as null.
 */
#include "base/Data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace fern {
namespace {

const unsigned char kBytes[] = {1, 2, 3, 4, 5};

TEST(Data, CopiesAndMovesOwnBytes) {
    Data source;
    source.copy(kBytes, sizeof kBytes);
    ASSERT_FALSE(source.isNull());

    Data copy(source);
    EXPECT_NE(copy.getBytes(), source.getBytes());
    EXPECT_EQ(copy.getSize(), 5);
    EXPECT_EQ(std::memcmp(copy.getBytes(), kBytes, sizeof kBytes), 0);

    Data moved(std::move(copy));
    // Reads the source after the move on purpose: it must be empty.
    EXPECT_TRUE(copy.isNull());
    EXPECT_EQ(copy.getSize(), 0);
    EXPECT_EQ(moved.getSize(), 5);

    Data assigned;
    assigned = std::move(moved);
    EXPECT_EQ(moved.getBytes(), nullptr);
    EXPECT_EQ(std::memcmp(assigned.getBytes(), kBytes, sizeof kBytes), 0);
}

TEST(Data, EmptyWhenPointerOrSizeIsMissing) {
    Data zeroSized;
    zeroSized.copy(kBytes, 0);
    EXPECT_EQ(zeroSized.getBytes(), nullptr);
    EXPECT_TRUE(zeroSized.isNull());

    Data adopted;
    // The buffer takes over the block, so the test does not free it.
    adopted.adoptBytes(static_cast<unsigned char*>(std::malloc(4)), 0);
    EXPECT_NE(adopted.getBytes(), nullptr);
    EXPECT_TRUE(adopted.isNull());

    EXPECT_TRUE(Data::Null.isNull());
}

TEST(Data, CopyingItsOwnBytesKeepsThem) {
    Data data;
    data.copy(kBytes, sizeof kBytes);
    // The source lies inside the buffer being replaced, so its bytes must be read before the old
    // block goes.
    data.copy(data.getBytes() + 1, data.getSize() - 1);
    ASSERT_EQ(data.getSize(), 4);
    EXPECT_EQ(std::memcmp(data.getBytes(), kBytes + 1, 4), 0);

    Data& alias = data;
    data = std::move(alias);
    EXPECT_EQ(data.getSize(), 4);
}

}  // namespace
}  // namespace fern
