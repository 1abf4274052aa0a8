// SPDX-License-Identifier: MIT
/*
 * vowel_scan - classifies each byte of its one argument as a vowel or not,
 * with one switch over the byte: upper and lower case share each case.
 *
 * A y counts as a vowel only from index 3 on; at indexes 0 to 2 it prints
 * nothing.  Bytes are classified one at a time, so a character of several
 * bytes gets one line per byte.
 */
#include <stdio.h>

#include "exit_check.h"

int main(int argc, char *argv[])
{
    const char *word = NULL;
    int i = 0;

    if (argc != 2) {
        printf("ERROR: You need one argument.\n");
        return 1;
    }

    word = argv[1];
    for (i = 0; word[i] != '\0'; i++) {
        char letter = word[i];

        switch (letter) {
        case 'a':
        case 'A':
            printf("%d: 'A'\n", i);
            break;
        case 'e':
        case 'E':
            printf("%d: 'E'\n", i);
            break;
        case 'i':
        case 'I':
            printf("%d: 'I'\n", i);
            break;
        case 'o':
        case 'O':
            printf("%d: 'O'\n", i);
            break;
        case 'u':
        case 'U':
            printf("%d: 'U'\n", i);
            break;
        case 'y':
        case 'Y':
            if (i > 2) {
                printf("%d: 'Y'\n", i);
            }
            break;
        default:
            printf("%d: %c is not a vowel\n", i, letter);
        }
    }
    return output_status(0, 1);
}
