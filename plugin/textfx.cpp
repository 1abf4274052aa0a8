// SPDX-License-Identifier: MIT
/*
 * textfx.cpp - libtextfx, a plug-in that a host opens at run time with
 * dlopen and whose functions it finds by name with dlsym.
 *
 * The technique: a shared module whose whole interface is a handful of
 * C-linkage symbols of one shape.  Everything is compiled with hidden
 * visibility and the linker's version script (textfx.map) keeps exactly the
 * four functions below in the dynamic symbol table, so the host can look up
 * nothing else.  The module keeps no state, needs no initialisation and
 * depends on nothing but libc.
 *
 * Every function has the shape the host calls lib_function:
 *     int function(const char *text, int length)
 * It prints to the host's standard output (the same FILE the host uses, so
 * the lines appear in order with the host's own) and returns a status.
 */
#include <ctype.h>
#include <stdio.h>

#define TEXTFX_EXPORT extern "C" __attribute__((visibility("default")))

/*
 * Writes the first length bytes of text, each passed through map, then a
 * newline.  It stops early at the text's terminating zero, so a length
 * larger than the text never reads past it; a length of 0 or less writes
 * only the newline.  Each byte goes to map as an unsigned char value, the
 * only values besides EOF that the <ctype.h> functions accept: in the C
 * locale that leaves every byte outside the ASCII letters as it is.
 */
static int map_text(const char *text, int length, int (*map)(int))
{
    int i = 0;

    if (text == NULL) {
        return -1;
    }
    for (i = 0; i < length && text[i] != '\0'; i++) {
        putchar(map((unsigned char)text[i]));
    }
    putchar('\n');
    return 0;
}

/*
 * Prints "A STRING: <text>" and a newline; length is not used.
 * Returns 0, or -1 without writing anything when text is null.
 */
TEXTFX_EXPORT int print_a_message(const char *text, int length)
{
    (void)length;
    if (text == NULL) {
        return -1;
    }
    printf("A STRING: %s\n", text);
    return 0;
}

/*
 * Prints the first length bytes of text in upper case (ASCII letters only),
 * then a newline; stops at the text's end if that comes first.
 * Returns 0, or -1 without writing anything when text is null.
 */
TEXTFX_EXPORT int uppercase(const char *text, int length)
{
    return map_text(text, length, toupper);
}

/*
 * Prints the first length bytes of text in lower case (ASCII letters only),
 * then a newline; stops at the text's end if that comes first.
 * Returns 0, or -1 without writing anything when text is null.
 */
TEXTFX_EXPORT int lowercase(const char *text, int length)
{
    return map_text(text, length, tolower);
}

/*
 * Always fails, so that a host can exercise its failure path: writes
 * nothing and returns 1 whatever the arguments are.
 */
TEXTFX_EXPORT int fail_on_purpose(const char *text, int length)
{
    (void)text;
    (void)length;
    return 1;
}
