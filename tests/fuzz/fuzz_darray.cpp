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
        m.slots.resize(static_cast<size_t>(std::max(m.end, rate) + 1), nullptr);
}

// The arrays of one run: a, checked against its model, and owned, which
// makes its own elements.
struct State {
    DArray *a = nullptr;
    Model m;
    DArray *owned = nullptr;
    int next = 0; // the element the next insertion takes
};

// One operation; the next byte of in may give an index or a size.
using StepFunction = void (*)(State &s, uint8_t op, fuzz::Bytes &in);

// A run of pushes, so the array crosses growth steps.
void push_run(State &s, uint8_t op, fuzz::Bytes &)
{
    Model &m = s.m;
    int times = 1 + (op >> 4) * 25;
    // Past a few thousand elements nothing new happens, only slower.
    for (int t = 0; t < times && m.end < 4000; ++t) {
        void *el = element(s.next++);
        FUZZ_CHECK(DArray_push(s.a, el) == 0, "push failed");
        // A set at the last slot can leave the array full.
        if (m.end >= static_cast<int>(m.slots.size()))
            model_expand(m);
        m.slots[static_cast<size_t>(m.end++)] = el;
        if (m.end >= static_cast<int>(m.slots.size()))
            model_expand(m);
    }
    check_same(s.a, m, "push");
}

// Possibly many pops, past the empty array.
void pop_run(State &s, uint8_t op, fuzz::Bytes &)
{
    Model &m = s.m;
    int times = 1 + (op >> 4) * 25;
    for (int t = 0; t < times; ++t) {
        void *el = DArray_pop(s.a);
        if (m.end == 0) {
            FUZZ_CHECK(el == nullptr,
                       "pop from an empty array gave an element");
        } else {
            FUZZ_CHECK(el == m.slots[m.end - 1], "pop gave the wrong element");
            model_pop(m);
        }
    }
    check_same(s.a, m, "pop");
}

void unshift(State &s, uint8_t, fuzz::Bytes &)
{
    Model &m = s.m;
    void *el = element(s.next++);
    FUZZ_CHECK(DArray_unshift(s.a, el) == 0, "unshift failed");
    if (m.end >= static_cast<int>(m.slots.size()))
        model_expand(m);
    std::copy_backward(m.slots.begin(), m.slots.begin() + m.end,
                       m.slots.begin() + m.end + 1);
    m.slots[0] = el;
    m.end++;
    if (m.end >= static_cast<int>(m.slots.size()))
        model_expand(m);
    check_same(s.a, m, "unshift");
}

// Anywhere, in range or not.
void set_slot(State &s, uint8_t, fuzz::Bytes &in)
{
    Model &m = s.m;
    int i = static_cast<int>(in.byte()) - 16;
    void *el = element(s.next++);
    DArray_set(s.a, i, el);
    if (i >= 0 && i < static_cast<int>(m.slots.size())) {
        m.slots[static_cast<size_t>(i)] = el;
        if (i >= m.end)
            m.end = i + 1;
    }
    check_same(s.a, m, "set");
}

// Anywhere, in range or not.
void get_slot(State &s, uint8_t, fuzz::Bytes &in)
{
    const Model &m = s.m;
    int i = static_cast<int>(in.byte()) - 16;
    void *el = DArray_get(s.a, i);
    bool inside = i >= 0 && i < static_cast<int>(m.slots.size());
    FUZZ_CHECK(el == (inside ? m.slots[static_cast<size_t>(i)] : nullptr),
               "get gave the wrong slot");
}

// Inside the block.
void remove_slot(State &s, uint8_t, fuzz::Bytes &in)
{
    int i = static_cast<int>(in.byte()) % s.a->max;
    void *el = DArray_remove(s.a, i);
    FUZZ_CHECK(el == s.m.slots[static_cast<size_t>(i)],
               "remove gave the wrong slot");
    s.m.slots[static_cast<size_t>(i)] = nullptr;
    check_same(s.a, s.m, "remove");
}

void expand(State &s, uint8_t, fuzz::Bytes &)
{
    FUZZ_CHECK(DArray_expand(s.a) == 0, "expand failed");
    model_expand(s.m);
    check_same(s.a, s.m, "expand");
}

void contract(State &s, uint8_t, fuzz::Bytes &)
{
    FUZZ_CHECK(DArray_contract(s.a) == 0, "contract failed");
    s.m.slots.resize(
        static_cast<size_t>(std::max(s.m.end, DARRAY_DEFAULT_EXPAND_RATE) + 1),
        nullptr);
    check_same(s.a, s.m, "contract");
}

// To a size above end, or to one not above 0.
void resize(State &s, uint8_t, fuzz::Bytes &in)
{
    Model &m = s.m;
    const int b = in.byte();
    const int size = b < 8 ? -b : m.end + 1 + (b - 8);
    int rc = DArray_resize(s.a, static_cast<size_t>(size));
    if (size > 0) {
        FUZZ_CHECK(rc == 0, "resize failed");
        m.slots.resize(static_cast<size_t>(size), nullptr);
    } else {
        FUZZ_CHECK(rc == -1, "a size not above 0 was accepted");
    }
    check_same(s.a, m, "resize");
}

// The three sorts, over the used slots only, and only when all of those
// hold elements.  qsort and heapsort must sort with the same elements,
// mergesort must also be stable.
void sort_used(State &s, uint8_t op, fuzz::Bytes &)
{
    Model &m = s.m;
    if (std::find(m.slots.begin(), m.slots.begin() + m.end, nullptr) !=
        m.slots.begin() + m.end)
        return;
    std::vector<void *> used(m.slots.begin(), m.slots.begin() + m.end);
    int rc = 0;
    const char *name = "";
    if (op % 13 == 10) {
        rc = DArray_qsort(s.a, by_key);
        name = "qsort";
    } else if (op % 13 == 11) {
        rc = DArray_heapsort(s.a, by_key);
        name = "heapsort";
    } else {
        rc = DArray_mergesort(s.a, by_key);
        name = "mergesort";
    }
    FUZZ_CHECK(rc == 0, name);
    auto less = [](void *x, void *y) {
        return key_of(&x) < key_of(&y);
    };
    const DArray *a = s.a;
    if (op % 13 == 12) {
        std::stable_sort(used.begin(), used.end(), less);
        FUZZ_CHECK(std::equal(used.begin(), used.end(), a->contents),
                   "mergesort is not stable");
        std::copy(used.begin(), used.end(), m.slots.begin());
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
    check_same(a, m, name);
}

const StepFunction kSteps[13] = {
    push_run, push_run, pop_run, unshift,   set_slot,  get_slot,  remove_slot,
    expand,   contract, resize,  sort_used, sort_used, sort_used,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (int i = 0; i < 64; ++i)
        g_keys[i] = i;
    fuzz::Bytes in(data, size);
    const int initial = 1 + in.byte() % 16;
    State s;
    s.a = DArray_create(0, static_cast<size_t>(initial));
    FUZZ_CHECK(s.a != nullptr, "create failed");
    s.m.slots.assign(static_cast<size_t>(initial), nullptr);
    s.owned = DArray_create(sizeof(long), 4);
    FUZZ_CHECK(s.owned != nullptr, "create failed");

    fuzz::Streams streams(nullptr, 0); // the reports of refused steps
    while (!in.empty()) {
        const uint8_t op = in.byte();
        kSteps[op % 13](s, op, in);
        // The owning array takes an element now and then.
        if (op & 0x80) {
            void *el = DArray_new(s.owned);
            FUZZ_CHECK(el != nullptr, "DArray_new failed");
            FUZZ_CHECK(DArray_push(s.owned, el) == 0, "push failed");
        }
    }
    streams.finish();
    DArray_destroy(s.a);
    DArray_clear_destroy(s.owned);
    return 0;
}
