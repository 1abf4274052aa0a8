// SPDX-License-Identifier: MIT
// Tests of darray_sorting: the qsort, heapsort and mergesort adapters.
#include "vesk/darray_sorting.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "capture.h"

extern "C" {
// c_consumer.c, compiled as C.
int c_consumer_sorts(char *out, int size);
}

namespace {

struct Item {
    int key;
    // cppcheck-suppress unusedStructMember
    int seq; // first position, to show the order of ties
};

// Reads each slot for the element pointer, then the key through it; a null
// slot sorts first.
int cmp_items(const void *a, const void *b)
{
    const Item *x = *static_cast<Item *const *>(a);
    const Item *y = *static_cast<Item *const *>(b);
    if (x == nullptr || y == nullptr)
        return (x != nullptr) - (y != nullptr);
    return (x->key > y->key) - (x->key < y->key);
}

struct Adapter {
    const char *name;
    // Read through GetParam(), which cppcheck does not follow.
    // cppcheck-suppress unusedStructMember
    int (*sort)(DArray *, DArray_compare);
    // cppcheck-suppress unusedStructMember
    bool stable;
};

// Test names and failure messages show the adapter's name, not its bytes.
void PrintTo(const Adapter &a, std::ostream *os)
{
    *os << a.name;
}

const Adapter adapters[] = {
    {"qsort", DArray_qsort, false},
    {"heapsort", DArray_heapsort, false},
    {"mergesort", DArray_mergesort, true},
};

class SortAdapters : public ::testing::TestWithParam<Adapter> {
  protected:
    void SetUp() override
    {
        array = DArray_create(0, 100);
        ASSERT_NE(array, nullptr);
    }
    void TearDown() override
    {
        DArray_destroy(array);
    }
    void fill(std::vector<Item> &items)
    {
        for (Item &item : items)
            ASSERT_EQ(DArray_push(array, &item), 0);
    }
    std::vector<Item *> slots(int from, int to)
    {
        std::vector<Item *> out;
        for (int i = from; i < to; ++i)
            out.push_back(static_cast<Item *>(array->contents[i]));
        return out;
    }
    DArray *array = nullptr;
};

TEST_P(SortAdapters, ReordersTheSlotsNotTheElements)
{
    std::vector<Item> items = {{3, 0}, {1, 1}, {2, 2}};
    fill(items);
    auto [out, err] = vesk_test::capture_output(
        [&] { EXPECT_EQ(GetParam().sort(array, cmp_items), 0); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");

    EXPECT_EQ(slots(0, 3),
              (std::vector<Item *>{&items[1], &items[2], &items[0]}));
    EXPECT_EQ(items[0].key, 3); // the elements stay where and what they were
    EXPECT_EQ(items[1].key, 1);
    EXPECT_EQ(items[2].key, 2);
    EXPECT_EQ(array->end, 3);
    EXPECT_EQ(array->max, 100);
    EXPECT_EQ(slots(3, 100), std::vector<Item *>(97, nullptr));
}

TEST_P(SortAdapters, ShortArraysAreLeftAlone)
{
    EXPECT_EQ(GetParam().sort(array, cmp_items), 0);
    EXPECT_EQ(array->end, 0);

    std::vector<Item> items = {{5, 0}};
    fill(items);
    EXPECT_EQ(GetParam().sort(array, cmp_items), 0);
    EXPECT_EQ(slots(0, 2), (std::vector<Item *>{&items[0], nullptr}));
}

TEST_P(SortAdapters, NullSlotReachesTheComparatorAsTheAddressOfNull)
{
    std::vector<Item> items = {{3, 0}, {1, 1}};
    ASSERT_EQ(DArray_push(array, &items[0]), 0);
    ASSERT_EQ(DArray_push(array, nullptr), 0);
    ASSERT_EQ(DArray_push(array, &items[1]), 0);
    EXPECT_EQ(GetParam().sort(array, cmp_items), 0);
    EXPECT_EQ(slots(0, 3),
              (std::vector<Item *>{nullptr, &items[1], &items[0]}));
}

TEST_P(SortAdapters, MatchesTheStandardSortsOnRandomKeys)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> key(0, 99); // many ties among 3000
    std::vector<Item> items(3000);
    for (int i = 0; i < (int)items.size(); ++i)
        items[i] = {key(rng), i};
    fill(items);
    std::vector<Item *> expected;
    for (Item &item : items)
        expected.push_back(&item);
    auto less = [](const Item *x, const Item *y) {
        return x->key < y->key;
    };
    std::stable_sort(expected.begin(), expected.end(), less);

    EXPECT_EQ(GetParam().sort(array, cmp_items), 0);

    std::vector<Item *> sorted = slots(0, array->end);
    if (GetParam().stable) {
        EXPECT_EQ(sorted, expected);
    } else {
        EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), less));
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected); // the same pointers, each once
    }
}

INSTANTIATE_TEST_SUITE_P(Sort, SortAdapters, ::testing::ValuesIn(adapters),
                         [](const auto &info) {
                             return std::string(info.param.name);
                         });

// The exit status of the child of MergesortPassesOnTheRoutinesFailure.
enum MergesortOutcome {
    kFailureHandedOn = 0,    // -1 and ENOMEM, slots untouched
    kSucceededAnyway = 1,    // 0 under the limit
    kOtherFailure = 2,       // not -1 with ENOMEM, or the slots changed
    kNoSetup = 3,            // the array or the limit could not be made
    kFailedWithoutLimit = 4, // the same sort failed once the limit was lifted
};

// Runs in the child: makes an array whose working copy cannot come from
// memory the process already holds, limits the address space to a little
// more than it uses, sorts, then lifts the limit and sorts again.
[[noreturn]] void mergesort_under_a_limit()
{
    static Item high = {2, 0}, low = {1, 1};
    // The working copy is as large as the slots: larger than everything
    // the allocator holds free, it needs new address space.
    const struct mallinfo2 heap = mallinfo2();
    const size_t count =
        std::max<size_t>(size_t{4} << 20, 2 * heap.fordblks / sizeof(void *));
    DArray *array = DArray_create(0, count + 1);
    if (array == nullptr)
        _exit(kNoSetup);
    for (size_t i = 0; i < count; ++i)
        DArray_push(array, i < count / 2 ? &high : &low);

    long pages = 0;
    FILE *statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1)
        _exit(kNoSetup);
    std::fclose(statm);
    rlimit saved, limit;
    if (getrlimit(RLIMIT_AS, &saved) != 0)
        _exit(kNoSetup);
    limit = saved;
    limit.rlim_cur = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + (8u << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        _exit(kNoSetup);

    errno = 0;
    const int rc = DArray_mergesort(array, cmp_items);
    const int error = errno;
    if (rc == 0)
        _exit(kSucceededAnyway);
    if (rc != -1 || error != ENOMEM || array->contents[0] != &high ||
        array->contents[count - 1] != &low)
        _exit(kOtherFailure);

    if (setrlimit(RLIMIT_AS, &saved) != 0)
        _exit(kNoSetup);
    if (DArray_mergesort(array, cmp_items) != 0 || array->contents[0] != &low ||
        array->contents[count - 1] != &high)
        _exit(kFailedWithoutLimit);
    _exit(kFailureHandedOn);
}

// mergesort needs working memory as large as the slots it sorts; when it
// cannot get it, DArray_mergesort hands on its -1 and ENOMEM.  Forced in a
// child process under an address-space limit.
TEST(SortAdapterFailure, MergesortPassesOnTheRoutinesFailure)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#else
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        mergesort_under_a_limit();
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), kFailureHandedOn)
        << "see MergesortOutcome for what the child saw";
#endif
}

// Both headers compile as C, and a C unit links the sorts (libbsd's
// included) through libvesk alone.
TEST(SortCConsumer, SortsArrayAndListFromC)
{
    char out[128] = "";
    EXPECT_EQ(c_consumer_sorts(out, sizeof out), 0);
    EXPECT_STREQ(out, "heapsort 1 2 3; mergesort 3 2 1; list a b c");
}

} // namespace
