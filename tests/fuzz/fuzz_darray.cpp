// SPDX-License-Identifier: MIT
// fuzz_darray - random operation sequences on a DArray, checked step by step
// against a std::vector model.
//
// Each input byte is one operation (its low bits pick it, the next byte may
// give an index or size): push, pop, unshift, set, get, remove, expand,
// contract, resize, and the three sorts.  The elements are pointers into a
// table of keys, so the sorts have something to compare and equal keys to
// tell a stable sort from an unstable one.  After every step the array's
// end, max, used slots and the invariants of its growth rule must match the
// model.  A second array with a non-zero element size makes its elements
// with DArray_new and frees them with DArray_clear_destroy, so the sanitizer
// build sees any element lost or freed twice.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "vesk/darray.h"
#include "vesk/darray_sorting.h"

namespace {

// 64 elements whose keys repeat (key = index % 8), so sorting meets ties.
int g_keys[64];
void *element(int i)
{
    return &g_keys[i % 64];
}
int key_of(const void *slot)
{
    return *static_cast<int *>(*static_cast<void *const *>(slot)) % 8;
}
int by_key(const void *a, const void *b)
{
    return key_of(a) - key_of(b);
}

struct Model {
    std::vector<void *> slots; // all max slots
    int end = 0;
};

void check_same(const DArray *a, const Model &m, const char *after)
{
    FUZZ_CHECK(a->end == m.end, std::string("end differs after ") + after);
    FUZZ_CHECK(a->max == static_cast<int>(m.slots.size()),
               std::string("max differs after ") + after);
    FUZZ_CHECK(std::equal(m.slots.begin(), m.slots.end(), a->contents),
               std::string("slots differ after ") + after);
}

void model_expand(Model &m)
{
    m.slots.resize(m.slots.size() + DARRAY_DEFAULT_EXPAND_RATE, nullptr);
}

void model_pop(Model &m)
{
    m.slots[m.end - 1] = nullptr;
    m.end--;
    const int rate = DARRAY_DEFAULT_EXPAND_RATE;
    if (m.end > rate && m.end % rate != 0)
        m.slots.resize(static_cast<size_t>(std::max(m.end, rate)) + 1, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (int i = 0; i < 64; ++i)
        g_keys[i] = i;
    fuzz::Bytes in(data, size);
    const int initial = 1 + in.byte() % 16;
    DArray *a = DArray_create(0, static_cast<size_t>(initial));
    FUZZ_CHECK(a != nullptr, "create failed");
    Model m;
    m.slots.assign(static_cast<size_t>(initial), nullptr);
    DArray *owned = DArray_create(sizeof(long), 4);
    FUZZ_CHECK(owned != nullptr, "create failed");
    int next = 0;

    fuzz::Streams streams(nullptr, 0); // the reports of refused steps
    while (!in.empty()) {
        const uint8_t op = in.byte();
        switch (op % 13) {
        case 0:
        case 1: { // push, a run of them so the array crosses growth steps
            int times = 1 + (op >> 4) * 25;
            // Past a few thousand elements nothing new happens, only slower.
            for (int t = 0; t < times && m.end < 4000; ++t) {
                void *el = element(next++);
                FUZZ_CHECK(DArray_push(a, el) == 0, "push failed");
                // A set at the last slot can leave the array full.
                if (m.end >= static_cast<int>(m.slots.size()))
                    model_expand(m);
                m.slots[static_cast<size_t>(m.end++)] = el;
                if (m.end >= static_cast<int>(m.slots.size()))
                    model_expand(m);
            }
            check_same(a, m, "push");
            break;
        }
        case 2: { // pop, possibly many
            int times = 1 + (op >> 4) * 25;
            for (int t = 0; t < times; ++t) {
                void *el = DArray_pop(a);
                if (m.end == 0) {
                    FUZZ_CHECK(el == nullptr,
                               "pop from an empty array gave an element");
                } else {
                    FUZZ_CHECK(el == m.slots[m.end - 1],
                               "pop gave the wrong element");
                    model_pop(m);
                }
            }
            check_same(a, m, "pop");
            break;
        }
        case 3: { // unshift
            void *el = element(next++);
            FUZZ_CHECK(DArray_unshift(a, el) == 0, "unshift failed");
            if (m.end >= static_cast<int>(m.slots.size()))
                model_expand(m);
            std::copy_backward(m.slots.begin(), m.slots.begin() + m.end,
                               m.slots.begin() + m.end + 1);
            m.slots[0] = el;
            m.end++;
            if (m.end >= static_cast<int>(m.slots.size()))
                model_expand(m);
            check_same(a, m, "unshift");
            break;
        }
        case 4: { // set anywhere, in range or not
            int i = static_cast<int>(in.byte()) - 16;
            void *el = element(next++);
            DArray_set(a, i, el);
            if (i >= 0 && i < static_cast<int>(m.slots.size())) {
                m.slots[static_cast<size_t>(i)] = el;
                if (i >= m.end)
                    m.end = i + 1;
            }
            check_same(a, m, "set");
            break;
        }
        case 5: { // get anywhere
            int i = static_cast<int>(in.byte()) - 16;
            void *el = DArray_get(a, i);
            bool inside = i >= 0 && i < static_cast<int>(m.slots.size());
            FUZZ_CHECK(el ==
                           (inside ? m.slots[static_cast<size_t>(i)] : nullptr),
                       "get gave the wrong slot");
            break;
        }
        case 6: { // remove inside the block
            int i = static_cast<int>(in.byte()) % a->max;
            void *el = DArray_remove(a, i);
            FUZZ_CHECK(el == m.slots[static_cast<size_t>(i)],
                       "remove gave the wrong slot");
            m.slots[static_cast<size_t>(i)] = nullptr;
            check_same(a, m, "remove");
            break;
        }
        case 7:
            FUZZ_CHECK(DArray_expand(a) == 0, "expand failed");
            model_expand(m);
            check_same(a, m, "expand");
            break;
        case 8:
            FUZZ_CHECK(DArray_contract(a) == 0, "contract failed");
            m.slots.resize(static_cast<size_t>(
                               std::max(m.end, DARRAY_DEFAULT_EXPAND_RATE)) +
                               1,
                           nullptr);
            check_same(a, m, "contract");
            break;
        case 9: { // resize: to a size above end, or to one not above 0
            const int b = in.byte();
            const int new_max = b < 8 ? -b : m.end + 1 + (b - 8);
            int rc = DArray_resize(a, static_cast<size_t>(new_max));
            if (new_max > 0) {
                FUZZ_CHECK(rc == 0, "resize failed");
                m.slots.resize(static_cast<size_t>(new_max), nullptr);
            } else {
                FUZZ_CHECK(rc == -1, "a size not above 0 was accepted");
            }
            check_same(a, m, "resize");
            break;
        }
        case 10:
        case 11:
        case 12: { // the sorts, over the used slots only
            // Sort only arrays whose used slots all hold elements.
            if (std::find(m.slots.begin(), m.slots.begin() + m.end, nullptr) !=
                m.slots.begin() + m.end)
                break;
            std::vector<void *> used(m.slots.begin(), m.slots.begin() + m.end);
            int rc = 0;
            const char *name = "";
            if (op % 13 == 10) {
                rc = DArray_qsort(a, by_key);
                name = "qsort";
            } else if (op % 13 == 11) {
                rc = DArray_heapsort(a, by_key);
                name = "heapsort";
            } else {
                rc = DArray_mergesort(a, by_key);
                name = "mergesort";
            }
            FUZZ_CHECK(rc == 0, name);
            auto less = [](void *x, void *y) {
                return key_of(&x) < key_of(&y);
            };
            if (op % 13 == 12) {
                std::stable_sort(used.begin(), used.end(), less);
                FUZZ_CHECK(std::equal(used.begin(), used.end(), a->contents),
                           "mergesort is not stable");
            } else {
                std::vector<void *> got(a->contents, a->contents + a->end);
                FUZZ_CHECK(std::is_sorted(got.begin(), got.end(), less),
                           std::string(name) + " left disorder");
                std::sort(got.begin(), got.end());
                std::sort(used.begin(), used.end());
                FUZZ_CHECK(got == used,
                           std::string(name) + " lost or doubled an element");
                std::copy(a->contents, a->contents + a->end, m.slots.begin());
            }
            if (op % 13 == 12)
                std::copy(used.begin(), used.end(), m.slots.begin());
            check_same(a, m, name);
            break;
        }
        }
        // The owning array takes an element now and then.
        if (op & 0x80) {
            void *el = DArray_new(owned);
            FUZZ_CHECK(el != nullptr, "DArray_new failed");
            FUZZ_CHECK(DArray_push(owned, el) == 0, "push failed");
        }
    }
    streams.finish();
    DArray_destroy(a);
    DArray_clear_destroy(owned);
    return 0;
}
