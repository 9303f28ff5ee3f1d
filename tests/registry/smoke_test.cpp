/*
 * Constructing an in-memory registry and succeeding proves that it compiles and links.
 */
#include <gtest/gtest.h>
#include "registry/MemoryRegistry.h"
TEST(Smoke, Builds) { hw::MemoryRegistry r; SUCCEED(); }
