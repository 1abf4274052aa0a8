// SPDX-License-Identifier: MIT
/*
 * pointer_table - one address printed two ways: with "%p", and as a 64-bit
 * unsigned integer with "%#lx".  On this platform both show "0x" and the
 * address in lower-case hexadecimal.
 *
 * "%p" reads a void pointer, so the int pointer is converted to one; the
 * integer form goes through uintptr_t, the type that holds an address,
 * and then to the unsigned long that "%lx" reads (both 64 bits here).
 */
#include <stdint.h>
#include <stdio.h>

#include "exit_check.h"

int main(void)
{
    int value = 12;

    puts("\nPointer Output");
    printf(" %%p [%p] pointer\n", (void *)&value);
    printf(" %%#lx [%#lx] using hex\n\n", (unsigned long)(uintptr_t)&value);
    return output_status(0, 1);
}
