// SPDX-License-Identifier: MIT
/*
 * consumer.cpp - a C++ program that uses an installed libvesk through its
 * CMake package (the target vesk::vesk brings the include root, the archive
 * and libbsd).  It prints the same lines as consumer.c: it fills and drains
 * a dynamic array, builds, prints, reverses and copies a list, and sorts an
 * array, the comparators being captureless lambdas handed over as plain
 * function pointers.  Given the version its build system found
 * (VESK_CONSUMER_VERSION), it does not compile unless the headers carry the
 * same one.
 */
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <vesk/darray.h>
#include <vesk/darray_sorting.h>
#include <vesk/list.h>
#include <vesk/version.h>

#ifdef VESK_CONSUMER_VERSION
static_assert(std::string_view(VESK_CONSUMER_VERSION) == VESK_VERSION_STRING,
              "the package's version is not the headers' version");
#endif

static int use_array()
{
    DArray *array = DArray_create(sizeof(int), 2);
    if (array == nullptr) {
        return -1;
    }
    for (int i = 0; i < 1000; i++) {
        int *el = static_cast<int *>(DArray_new(array));
        if (el == nullptr || DArray_push(array, el) != 0) {
            std::free(el);
            DArray_clear_destroy(array);
            return -1;
        }
        *el = i * i;
    }
    std::printf("array: end %d max %d\n", array->end, array->max);
    std::printf("array: slot 999 holds %d\n",
                *static_cast<int *>(DArray_get(array, 999)));
    long sum = 0;
    for (int i = 0; i < 100; i++) {
        int *el = static_cast<int *>(DArray_pop(array));
        sum += *el;
        std::free(el);
    }
    std::printf("array: popped 100, sum %ld, end %d max %d\n", sum, array->end,
                array->max);
    DArray_clear_destroy(array);
    return 0;
}

static int use_list()
{
    char alpha[] = "alpha";
    char beta[] = "beta";
    char gamma[] = "gamma";

    List *list = List_create();
    if (list == nullptr) {
        return -1;
    }
    List_push(list, beta);
    List_push(list, gamma);
    List_unshift(list, alpha);
    std::printf("list: count %d\n", List_count(list));
    List_print(list);
    List_reverse(list);
    List_print(list);
    List *copy = List_copy(list);
    if (copy == nullptr) {
        List_destroy(list);
        return -1;
    }
    const char *shifted = List_shift(copy);
    const char *popped = List_pop(list);
    std::printf("list: shifted %s from the copy, popped %s from the list\n",
                shifted, popped);
    std::printf("list: copy count %d, list count %d\n", List_count(copy),
                List_count(list));
    List_destroy(copy);
    List_destroy(list);
    return 0;
}

/* The value an array slot points at; comparators get slot addresses. */
static int slot_value(const void *slot)
{
    return **static_cast<int *const *>(slot);
}

static void print_array(const char *label, DArray *array)
{
    std::printf("%s:", label);
    for (int i = 0; i < array->end; i++) {
        std::printf(" %d", *static_cast<int *>(DArray_get(array, i)));
    }
    std::printf("\n");
}

static int use_sorting()
{
    static int values[] = {5, 3, 9, 1, 7};
    DArray_compare ascending = [](const void *a, const void *b) {
        return (slot_value(a) > slot_value(b)) -
               (slot_value(a) < slot_value(b));
    };
    DArray_compare descending = [](const void *a, const void *b) {
        return (slot_value(b) > slot_value(a)) -
               (slot_value(b) < slot_value(a));
    };

    DArray *array = DArray_create(0, 10);
    if (array == nullptr) {
        return -1;
    }
    for (int &value : values) {
        DArray_push(array, &value);
    }
    int rc = DArray_heapsort(array, ascending);
    print_array("heapsort", array);
    rc |= DArray_mergesort(array, descending);
    print_array("mergesort", array);
    rc |= DArray_qsort(array, ascending);
    print_array("qsort", array);
    DArray_destroy(array);
    return rc;
}

int main()
{
    if (use_array() != 0 || use_list() != 0) {
        return 1;
    }
    if (use_sorting() != 0) {
        return 1;
    }
    return 0;
}
