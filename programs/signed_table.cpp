// SPDX-License-Identifier: MIT
/*
 * signed_table - how printf renders signed integers: field widths, left
 * alignment, precision as a minimum digit count, the alternate "0x" form,
 * the 64-bit extremes and two short tables of powers.
 *
 * Every format is a string literal at its call, so the compiler checks each
 * argument against its conversion.  The hexadecimal rows take an unsigned
 * int, the type "%x" converts.
 */
#include <limits.h>
#include <stdio.h>

#include "exit_check.h"

/* One row of the powers tables: the value in six narrow fields. */
static void print_power_row(int value)
{
    printf(" [%6d] [%-6d] [%-.6d] [%6.3d] [%-6.3d] [%d]\n", value, value, value,
           value, value, value);
}

/* One row of the 32-bit table: the value in six fields. */
static void print_decimal_row(int value)
{
    printf(" [%10d] [%-10d] [%-.10d] [%10.3d] [%-10.3d] [%d]\n", value, value,
           value, value, value, value);
}

int main(void)
{
    const int decimal = 130;
    const unsigned int hex = 130;
    const long long widest = LLONG_MAX;
    int power = 0;
    int row = 0;

    puts(" Signed Printf ");
    puts(" Name   right   left   zero   right   left");
    puts("      aligned aligned filled minimum minimum whatever");
    printf(" Specifier %%10d %%-10d %%-.10d %%10.3d %%-10.3d %%d\n");
    print_decimal_row(12);
    print_decimal_row(INT_MAX);
    print_decimal_row(decimal);
    printf(" [%10x] [%-10x] [%-.10x] [%10.3x] [%-10.3x] [%x]\n", hex, hex, hex,
           hex, hex, hex);
    printf(" [%#10x] [%#-10x] [%#-.10x] [%#10.3x] [%#-10.3x] [%#x]\n", hex, hex,
           hex, hex, hex, hex);
    /* The negative row ends the block with a blank line. */
    printf(" [%10d] [%-10d] [%-.10d] [%10.3d] [%-10.3d] [%d]\n\n", -12, -12,
           -12, -12, -12, -12);

    printf(" Specifier %%20lld %%-20lld %%-.20lld\n");
    printf(" [%20lld] [%-20lld] [%-.20lld]\n", widest, widest, widest);
    printf(" %%20.3lld %%-20.3lld %%lld\n");
    printf(" [%20.3lld] [%-20.3lld] [%lld]\n\n", widest, widest, widest);

    /* 4^0 to 4^5: six rows, each value the previous shifted left by 2. */
    puts("Powers of 2: 2^0, 2^2, 2^4, 2^6, 2^8, 2^10");
    power = 1;
    for (row = 0; row < 6; row++) {
        print_power_row(power);
        power <<= 2;
    }

    /* 9^1 to 9^5: five rows, although the heading names four powers. */
    puts("\nPowers of 9: 9^1, 9^2, 9^3, 9^4");
    power = 9;
    for (row = 0; row < 5; row++) {
        print_power_row(power);
        power *= 9;
    }
    return output_status(0, 1);
}
