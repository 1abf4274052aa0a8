// SPDX-License-Identifier: MIT
/*
 * negatives_table - what the unsigned conversions ("%o", "%u", "%x", "%X")
 * show for negative 32-bit values: their two's-complement bit patterns.
 *
 * The conversions read an unsigned int, so each negative int is converted
 * to unsigned int before the call.  That conversion is defined to give the
 * value modulo 2^32 (-1 becomes 4294967295), which is exactly the pattern
 * the table shows; handing printf the negative int itself would be an
 * argument of the wrong type.
 */
#include <stdio.h>

#include "exit_check.h"

int main(void)
{
    unsigned int pattern = 0;
    int i = 0;

    puts(" Negative Numbers as Unsigned:");

    /* The label of the zero row is a minus sign and the capital letter O. */
    pattern = 0U;
    printf(" -O [%12o] [%12u] [%12x] [%12X]\n", pattern, pattern, pattern,
           pattern);
    pattern = (unsigned int)-1;
    printf(" -1 [%12o] [%12u] [%12x] [%12X]\n", pattern, pattern, pattern,
           pattern);
    pattern = (unsigned int)-2;
    printf(" -2 [%12o] [%12u] [%12x] [%12X]\n", pattern, pattern, pattern,
           pattern);
    pattern = (unsigned int)-12;
    printf(" -12 [%12o] [%12u] [%12x] [%12X]\n\n", pattern, pattern, pattern,
           pattern);

    /* The label is a fixed minus sign before the counter, so 0 reads -0. */
    for (i = 0; i < 18; i++) {
        pattern = (unsigned int)-i;
        printf(" -%d [%12o] [%12u] [%12x] [%12X]\n", i, pattern, pattern,
               pattern, pattern);
    }
    putchar('\n');
    return output_status(0, 1);
}
