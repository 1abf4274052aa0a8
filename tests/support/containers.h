// SPDX-License-Identifier: MIT
// containers.h - what the tests of the containers share: the holder that
// owns a DArray or a List, stand-in elements, a node by position and the
// string comparison the sorts are given.
//
// Free of GoogleTest, so the fuzz targets use it too.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "vesk/darray.h"
#include "vesk/list.h"

namespace vesk_test {

// Destroys a container with its own destroy operation: the record and the
// slots or nodes, never the elements or values.
struct ContainerDestroy {
    void operator()(DArray *array) const
    {
        DArray_destroy(array);
    }
    void operator()(List *list) const
    {
        List_destroy(list);
    }
};

// The one way a test owns a container: Owned<DArray> or Owned<List>.
template <typename Container>
using Owned = std::unique_ptr<Container, ContainerDestroy>;

// Distinct non-null pointers that are never dereferenced.
inline void *tag(int i)
{
    // NOLINTNEXTLINE(performance-no-int-to-ptr): made up, never dereferenced
    return reinterpret_cast<void *>(static_cast<uintptr_t>(0x1000 + 8 * i));
}

// The node at position i (0 is the first); i must be below the count.
inline ListNode *node_at(List *list, size_t i)
{
    ListNode *node = list->first;
    while (i-- > 0)
        node = node->next;
    return node;
}

// The value pointers from first to last.
inline std::vector<char *> list_values(const List *list)
{
    std::vector<char *> values;
    for (const ListNode *node = list->first; node != nullptr; node = node->next)
        values.push_back(node->value);
    return values;
}

// strcmp in the shape of List_compare and DArray_compare.
inline int compare_strings(const void *a, const void *b)
{
    return std::strcmp(static_cast<const char *>(a),
                       static_cast<const char *>(b));
}

} // namespace vesk_test
