// SPDX-License-Identifier: MIT
/*
 * mini_printf - prints five values through simple_printf.
 *
 * Technique: a variadic function driven by a type string.  Each letter of
 * the string names the type of the next argument ('d' int, 'c' character,
 * 'f' double, 's' string), and va_arg takes that argument with the type the
 * caller's promotions gave it: a char arrives as an int, a float as a
 * double.  Nothing checks that the letters match the arguments, which is
 * why printf-like functions are usually checked by the compiler instead.
 */
#include <stdarg.h>
#include <stdio.h>

#include "exit_check.h"

/*
 * simple_printf - prints one argument per type letter of fmt, each on a
 * line of its own: 'd' an int, 'c' a character (passed as int), 'f' a
 * double with six decimals, 's' a string.  Other characters are skipped and
 * take no argument.
 */
void simple_printf(const char *fmt, ...)
{
    va_list args;
    int i = 0;
    int c = 0;
    double d = 0.0;
    char *str = NULL;

    va_start(args, fmt);
    for (; *fmt != '\0'; fmt++) {
        switch (*fmt) {
        case 'd':
            i = va_arg(args, int);
            printf("%d\n", i);
            break;
        case 'c':
            c = va_arg(args, int);
            printf("%c\n", c);
            break;
        case 'f':
            d = va_arg(args, double);
            printf("%f\n", d);
            break;
        case 's':
            str = va_arg(args, char *);
            puts(str);
            break;
        default:
            break;
        }
    }
    va_end(args);
}

int main(void)
{
    simple_printf("dcffs", 3, 'a', 1.999, 42.5, "helloC");
    return output_status(0, 1);
}
