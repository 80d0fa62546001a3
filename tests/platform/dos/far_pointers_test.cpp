/*
 * Checks the table that stands 32-bit handles in for host pointers to objects and routines. A
 * handle stays the same until its object is forgotten, and looking it up as the wrong kind gives
 * null. The first test uses the shared table and the second one of its own.
 */
#include "platform/dos/far_pointers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FarPointers, HandlesOfObjectsAndRoutines)
{
    dos::FarPointerTable& table = dos::farPointers();
    int a = 0;
    int b = 0;
    const uint32_t ha = table.handleOf(&a);
    EXPECT_NE(ha, 0u);
    EXPECT_EQ(table.handleOf(&a), ha);
    EXPECT_NE(table.handleOf(&b), ha);
    EXPECT_EQ(table.object(ha), &a);
    // The cast picks the object overload; null maps to handle 0 and back.
    EXPECT_EQ(table.handleOf(static_cast<void*>(nullptr)), 0u);
    EXPECT_EQ(table.object(0), nullptr);
    EXPECT_EQ(table.routine(ha), nullptr);

    const dos::FarRoutine routine = [](void*) {};
    const uint32_t hr = table.handleOf(routine);
    EXPECT_EQ(table.handleOf(routine), hr);
    EXPECT_EQ(table.routine(hr), routine);
    EXPECT_EQ(table.object(hr), nullptr);

    table.forget(&a);
    EXPECT_EQ(table.object(ha), nullptr);
    const uint32_t again = table.handleOf(&a);
    EXPECT_NE(again, ha) << "a forgotten handle is not reissued";
    EXPECT_EQ(table.object(again), &a);
    // The shared table outlives these locals, whose addresses may be used again by other objects.
    table.forget(&a);
    table.forget(&b);
    EXPECT_EQ(table.object(0xDEADBEEFu), nullptr);
}

TEST(FarPointers, ManyObjectsKeepTheirHandles)
{
    dos::FarPointerTable table;
    std::vector<int> objects(3000);
    std::vector<uint32_t> handles;
    for (int& o : objects)
        handles.push_back(table.handleOf(&o));
    // Removing every second entry must not disturb lookups of the rest, in either direction.
    for (size_t i = 0; i < objects.size(); i += 2)
        table.forget(&objects[i]);
    for (size_t i = 0; i < objects.size(); ++i) {
        if (i % 2 == 0) {
            EXPECT_EQ(table.object(handles[i]), nullptr) << i;
        } else {
            EXPECT_EQ(table.object(handles[i]), &objects[i]) << i;
            EXPECT_EQ(table.handleOf(&objects[i]), handles[i]) << i;
        }
    }
}

}  // namespace
