// SPDX-License-Identifier: MIT
/*
 * strings_table - how printf renders strings and characters: the whole
 * string, a field width, truncation by precision, width and precision
 * together (also taken from the argument list with "*"), a sub-string
 * from the middle of the string, and one character in a field.
 */
#include <stdio.h>

#include "exit_check.h"

int main(void)
{
    /* Its third word, "orderly", starts at position 9. */
    const char *sentence = "Build an orderly tree Z";
    const char letter = 'C';

    puts("String output");
    puts("Specifier Formatted Value");
    printf("%%s [%s] everything\n", sentence);
    printf("%%30s [%30s] everything right-aligned, field = 30\n", sentence);
    printf("%%.10s [%.10s] truncated to first 10 characters\n", sentence);
    printf("%%30.10s [%30.10s] first 10 chars right-aligned, field=30\n",
           sentence);
    printf("%%-30.10s [%-30.10s] first 10 chars left-aligned, field=30\n\n",
           sentence);
    /* "*" takes the width, then the precision, from int arguments. */
    printf("%%*.*s [%*.*s] use width & precision in argument list\n\n", 30, 10,
           sentence);

    /* The same position, written as an array offset and as a pointer sum;
     * the precision stops the output inside the tail. */
    puts("Sub-string output");
    printf("%%.7s [%.7s] 3rd word (using array offset)\n", &sentence[9]);
    printf("%%.12s [%.12s] 3rd and 4th words (using pointer arithmetic)\n\n",
           sentence + 9);

    puts("Character output");
    printf("%%c [%c] character\n", letter);
    printf("%%10c [%10c] character right-aligned, field=10\n", letter);
    printf("%%-10c [%-10c] character left-aligned, field=10\n\n", letter);
    return output_status(0, 1);
}
