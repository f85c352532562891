/*
 * Checks that an object created through the context is found by name as the same instance.
 */
#include <gtest/gtest.h>

#include "platform/core/engine_context.h"

TEST(EngineContext, CreatesObjectsInTheDefaultScene) {
    tess::EngineContext context;
    tess::GameObject& object = context.CreateObject("Thing");
    EXPECT_EQ(context.Find("Thing"), &object);
}
