// SPDX-License-Identifier: MIT
/*
 * powers_table - 64-bit powers of 4 and of 9 in octal, decimal and both
 * hexadecimal cases, with the alternate forms ("0" and "0x"/"0X" prefixes)
 * and a field that the larger values outgrow.
 *
 * The value is an unsigned long, the 64-bit type the "l" conversions of
 * "%lo", "%lu", "%lx" and "%lX" read.  Being unsigned also keeps the last
 * shift (4^31 times 4 = 2^64, after the last row) defined: it wraps to 0.
 */
#include <stdio.h>

#include "exit_check.h"

/* One row: the value in the four bases, each in a 12-character field. */
static void print_row(unsigned long value)
{
    printf(" [%#12lo] [%12lu] [%#12lx] [%#12lX]\n", value, value, value, value);
}

int main(void)
{
    unsigned long value = 0;
    int row = 0;

    /* 32 rows, 4^0 to 4^31, although the heading names six powers. */
    puts("Powers of 2: 2^0, 2^2, 2^4, 2^6, 2^8, 2^10");
    value = 1;
    for (row = 0; row < 32; row++) {
        print_row(value);
        value <<= 2;
    }

    /* 9^1 to 9^5: five rows, although the heading names four. */
    puts("\nPowers of 9: 9^1, 9^2, 9^3, 9^4");
    printf(" Specifier %%12lo %%12lu %%12lx %%12lX\n");
    value = 9;
    for (row = 0; row < 5; row++) {
        print_row(value);
        value *= 9;
    }
    return output_status(0, 1);
}
