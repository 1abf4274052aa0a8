// SPDX-License-Identifier: MIT
/*
 * fnsort - sorting through a comparison callback.
 *
 * The sorting algorithm and the ordering are both passed around as function
 * pointers: a `sort` takes the numbers and a `compare_cb`, and the same sort
 * gives a different order with a different callback.  To make the point that
 * a function pointer is just the address of machine code, each run also
 * prints the first bytes of the comparator's instructions.
 *
 * Usage: fnsort 4 3 1 5 6
 * The numbers are read the way atoi reads them (leading blanks, a sign,
 * digits; anything else ends the number, text with no digits reads as 0),
 * with values beyond the int range clamped to INT_MIN or INT_MAX.
 */
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Negative when a belongs before b, positive when after, 0 when either
 * order will do. */
typedef int (*compare_cb)(int a, int b);

/* Returns a new array of the count numbers in the order cmp gives; the
 * caller frees it.  The input is left as it is. */
typedef int *(*sort)(int *numbers, int count, compare_cb cmp);

/*
 * Ends the program with status 1.  When errno is set, perror writes the
 * message and the system's text for it; when errno is 0 nothing is written
 * at all, so the usage message of a plain start without numbers stays
 * silent.  Standard output is flushed first: when both streams go to one
 * file or pipe, what the program printed comes before the message.
 */
[[noreturn]] static void die(const char *message)
{
    int saved_errno = errno;

    /* A failing flush (standard output closed) must not replace the
     * error being reported. */
    fflush(stdout);
    errno = saved_errno;
    if (errno) {
        perror(message);
    }

    exit(1);
}

/*
 * Ends the program with status 1 after writing message alone on its line
 * to standard error: a refusal, which is no system error.  Standard output
 * is flushed first, as in die.
 */
[[noreturn]] static void refuse(const char *message)
{
    fflush(stdout);
    fprintf(stderr, "%s\n", message);
    exit(1);
}

/* A fresh copy of count numbers; dies when memory runs out. */
static int *copy_numbers(int *numbers, int count)
{
    /* At least one element, so an empty input is not taken for a failed
     * allocation. */
    size_t length = count > 0 ? (size_t)count : 0;
    int *target = (int *)malloc((length > 0 ? length : 1) * sizeof(int));

    if (!target) {
        die("Memory error.");
    }
    if (length > 0) {
        memcpy(target, numbers, length * sizeof(int));
    }

    return target;
}

/*
 * Bubble sort: count passes over the whole array, swapping each neighbour
 * pair that cmp puts the wrong way round.  Equal elements are never
 * swapped, so the sort is stable.  cmp must not be null when count >= 2.
 */
static int *bubble_sort(int *numbers, int count, compare_cb cmp)
{
    int temp = 0;
    int i = 0;
    int j = 0;
    int *target = copy_numbers(numbers, count);

    for (i = 0; i < count; i++) {
        for (j = 0; j + 1 < count; j++) {
            if (cmp(target[j], target[j + 1]) > 0) {
                temp = target[j + 1];
                target[j + 1] = target[j];
                target[j] = temp;
            }
        }
    }

    return target;
}

/*
 * Selection sort: for each position, the earliest of the smallest remaining
 * elements is swapped into it.  cmp must not be null when count >= 2.
 */
static int *selection_sort(int *numbers, int count, compare_cb cmp)
{
    int temp = 0;
    int i = 0;
    int j = 0;
    int index = 0;
    int *target = copy_numbers(numbers, count);

    for (i = 0; i + 1 < count; i++) {
        index = i;
        for (j = i + 1; j < count; j++) {
            if (cmp(target[j], target[index]) < 0) {
                index = j;
            }
        }
        temp = target[index];
        target[index] = target[i];
        target[i] = temp;
    }

    return target;
}

/* x - y when it fits in an int, otherwise INT_MIN or INT_MAX: the sign is
 * always right, where a wrapping subtraction would flip it. */
static int clamped_difference(int x, int y)
{
    long long difference = (long long)x - (long long)y;

    if (difference > INT_MAX) {
        return INT_MAX;
    }
    if (difference < INT_MIN) {
        return INT_MIN;
    }
    return (int)difference;
}

/* Ascending order. */
static int sorted_order(int a, int b)
{
    return clamped_difference(a, b);
}

/* Descending order. */
[[maybe_unused]] static int reverse_order(int a, int b)
{
    return clamped_difference(b, a);
}

/* An odd ordering: the remainder of a / b, 0 when either is 0. */
[[maybe_unused]] static int strange_order(int a, int b)
{
    if (a == 0 || b == 0) {
        return 0;
    }
    /* The quotient INT_MIN / -1 does not fit; the remainder is 0. */
    if (a == INT_MIN && b == -1) {
        return 0;
    }
    return a % b;
}

/*
 * Sorts with s and cmp and prints the numbers on one line ("%d " each),
 * then the first 25 bytes of cmp's machine code as hexadecimal.  Without a
 * sort or a comparator there is nothing to run: it says so and ends the
 * program with status 1.  It says so with refuse: "Cannot sort: no sort
 * function given." or "Cannot sort: no comparator given.".
 */
static void test_sort(sort s, int *numbers, int count, compare_cb cmp)
{
    int i = 0;
    int *sorted = NULL;
    unsigned char data[25];

    if (!s) {
        refuse("Cannot sort: no sort function given.");
    }
    if (!cmp) {
        refuse("Cannot sort: no comparator given.");
    }

    sorted = s(numbers, count, cmp);
    if (!sorted) {
        die("Failed to sort as requested.");
    }

    for (i = 0; i < count; i++) {
        printf("%d ", sorted[i]);
    }
    printf("\n");

    free(sorted);

    /*
     * The function pointer is the address of cmp's first instruction, and
     * its bytes are copied out as plain memory.  On Linux x86-64 code pages
     * are readable, and the program's read-only data is mapped right after
     * its code, so the 25 bytes stay in mapped memory even when cmp is
     * shorter than that and the last function of the code.
     */
    memcpy(data, (const void *)cmp, sizeof data);
    for (i = 0; i < (int)sizeof data; i++) {
        printf("%2x:", (unsigned)data[i]);
    }
    printf("\n");
}

/* atoi's reading of text, clamped to the int range; errno is left as it
 * was. */
static int read_number(const char *text)
{
    int saved_errno = errno;
    long value = strtol(text, NULL, 10);

    errno = saved_errno;
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return (int)value;
}

int main(int argc, char *argv[])
{
    int i = 0;
    int count = 0;
    char **inputs = NULL;
    int *numbers = NULL;

    if (argc < 2) {
        /* errno is 0 at start-up, so this normally prints nothing. */
        die("USAGE: fnsort 4 3 1 5 6");
    }

    count = argc - 1;
    inputs = argv + 1;

    numbers = (int *)malloc((size_t)count * sizeof(int));
    if (!numbers) {
        die("Memory error.");
    }

    for (i = 0; i < count; i++) {
        numbers[i] = read_number(inputs[i]);
    }

    test_sort(bubble_sort, numbers, count, sorted_order);
    test_sort(selection_sort, numbers, count, sorted_order);
    /* No comparator: test_sort refuses it and the program ends here. */
    test_sort(bubble_sort, numbers, count, NULL);

    free(numbers);

    return 0;
}
