// SPDX-License-Identifier: MIT
/*
 * pedantic.c - every installed header and every diagnostics macro, each
 * macro with a message alone and with further arguments, for the compile
 * matrix of consumer_test.sh (strict ISO C and C++, warnings as errors).
 * Only compiled, never run.
 */
#include "vesk/darray.h"
#include "vesk/darray_sorting.h"
#include "vesk/diag.h"
#include "vesk/list.h"
#include "vesk/list_sorting.h"
#include "vesk/version.h"

static int every_macro(int value, void *pointer)
{
    DIAG_DEBUG("plain");
    DIAG_DEBUG("value %d", value);
    DIAG_ERROR("plain");
    DIAG_ERROR("value %d of %s", value, VESK_VERSION_STRING);
    DIAG_CHECK(value > 0, "plain");
    DIAG_CHECK(value > 1, "value %d", value);
    DIAG_CHECK_MEM(pointer);
    if (value > 2) {
        DIAG_SENTINEL("plain");
    }
    DIAG_SENTINEL("value %d", value);
error:
    return -1;
}

int main(void)
{
    return every_macro(1, (void *)0) == -1 ? 0 : 1;
}
