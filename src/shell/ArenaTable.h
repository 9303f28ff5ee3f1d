#pragma once
// Tables that live in a monotonic arena for as long as the arena does.
#include <memory_resource>
#include <new>
#include <type_traits>

namespace hw {

// Made in the arena and never destroyed: dropping the arena frees the
// table without walking its entries, which therefore must need no
// destruction (their texts live in the arena too).
template <class Table>
Table* MakeArenaTable(std::pmr::monotonic_buffer_resource& arena) {
  static_assert(std::is_trivially_destructible_v<typename Table::value_type>);
  return new (std::pmr::polymorphic_allocator<>(&arena).allocate_object<Table>()) Table(&arena);
}

}  // namespace hw
