// SPDX-License-Identifier: MIT
// fixture_textfx.cpp - stand-ins for libtextfx with one fault each, built
// only for the tests, so plugin_check's failure paths can be driven.
//   FIXTURE_FAIL_RESULT      what fail_on_purpose returns (the real one: 1)
//   FIXTURE_WITHOUT_LOWERCASE  leaves lowercase out of the module
//   FIXTURE_LOWERCASE_AT_NULL  exports lowercase as an absolute symbol of
//                              value 0: dlsym finds it and returns null
//   FIXTURE_REPORT_UNLOAD      prints a line when the module is unloaded,
//                              so the line's place shows when that was
#include <ctype.h>
#include <stdio.h>

#ifndef FIXTURE_FAIL_RESULT
#define FIXTURE_FAIL_RESULT 1
#endif

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

static int map_text(const char *text, int length, int (*map)(int))
{
    for (int i = 0; i < length && text[i] != '\0'; i++)
        putchar(map((unsigned char)text[i]));
    putchar('\n');
    return 0;
}

FIXTURE_EXPORT int print_a_message(const char *text, int)
{
    printf("A STRING: %s\n", text);
    return 0;
}

FIXTURE_EXPORT int uppercase(const char *text, int length)
{
    return map_text(text, length, toupper);
}

#if defined(FIXTURE_LOWERCASE_AT_NULL)
__asm__(".globl lowercase\n"
        ".type lowercase, @function\n"
        ".set lowercase, 0\n");
#elif !defined(FIXTURE_WITHOUT_LOWERCASE)
FIXTURE_EXPORT int lowercase(const char *text, int length)
{
    return map_text(text, length, tolower);
}
#endif

FIXTURE_EXPORT int fail_on_purpose(const char *, int)
{
    return FIXTURE_FAIL_RESULT;
}

#ifdef FIXTURE_REPORT_UNLOAD
// Through the host's standard output, like the functions' lines: a dlclose
// puts it before the verdict, an unload at exit after the count line.
__attribute__((destructor)) static void report_unload(void)
{
    puts("fixture unloaded");
}
#endif
