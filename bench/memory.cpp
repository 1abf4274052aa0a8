// SPDX-License-Identifier: MIT
/*
 * memory.cpp (vesk_memory) - heap bytes per element of DArray and List
 * against std::vector<void *> and std::list<char *>.
 *
 * glibc's malloc statistics (mallinfo2) are read before and after n
 * insertions; the difference of the bytes in use, heap chunks (uordblks)
 * plus mmap'ed blocks (hblkhd), is what the container holds, chunk headers
 * and rounding included.  The values stored are the same pointer each time,
 * so only the containers' own memory counts.  Prints one JSON object, or
 * fails with status 1 when the statistics show nothing (a malloc that keeps
 * none, as under the sanitizers).
 */
#include <malloc.h>
#include <stdio.h>

#include <list>
#include <vector>

#include "vesk/darray.h"
#include "vesk/list.h"

namespace {

size_t heap_in_use()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

char value[] = "value";

/* Each measure builds n elements, returns the bytes they took and releases
 * them again. */
size_t darray_bytes(int n)
{
    size_t before = heap_in_use();
    DArray *array = DArray_create(0, DARRAY_DEFAULT_EXPAND_RATE);
    for (int i = 0; i < n; i++) {
        DArray_push(array, value);
    }
    size_t used = heap_in_use() - before;
    DArray_destroy(array);
    return used;
}

size_t vector_bytes(int n)
{
    size_t before = heap_in_use();
    size_t used = 0;
    {
        std::vector<void *> vec;
        for (int i = 0; i < n; i++) {
            vec.push_back(value);
        }
        used = heap_in_use() - before;
    }
    return used;
}

size_t list_bytes(int n)
{
    size_t before = heap_in_use();
    List *list = List_create();
    for (int i = 0; i < n; i++) {
        List_push(list, value);
    }
    size_t used = heap_in_use() - before;
    List_destroy(list);
    return used;
}

size_t std_list_bytes(int n)
{
    size_t before = heap_in_use();
    size_t used = 0;
    {
        std::list<char *> list;
        for (int i = 0; i < n; i++) {
            list.push_back(value);
        }
        used = heap_in_use() - before;
    }
    return used;
}

} // namespace

int main()
{
    const int sizes[] = {1000, 1000000};
    const struct {
        const char *name;
        size_t (*measure)(int);
    } measures[] = {
        {"DArray", darray_bytes},
        {"vector", vector_bytes},
        {"List", list_bytes},
        {"list", std_list_bytes},
    };

    printf("{\"memory\": [");
    const char *sep = "";
    for (int n : sizes) {
        for (const auto &m : measures) {
            size_t bytes = m.measure(n);
            if (bytes == 0) {
                /* A malloc that is not glibc's (a sanitizer's, say) keeps
                 * no statistics: no figure is better than a false one. */
                fprintf(stderr,
                        "vesk_memory: malloc statistics show no "
                        "allocation for %s; build without "
                        "sanitizers\n",
                        m.name);
                return 1;
            }
            printf("%s\n  {\"container\": \"%s\", \"n\": %d, \"bytes\": %zu, "
                   "\"bytes_per_element\": %.2f}",
                   sep, m.name, n, bytes, (double)bytes / n);
            sep = ",";
        }
    }
    printf("\n]}\n");
    return 0;
}
