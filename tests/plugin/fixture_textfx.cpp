// SPDX-License-Identifier: MIT
// fixture_textfx.cpp - stand-ins for libtextfx with one fault each, built
// only for the tests, so plugin_check's failure paths can be driven.
//   FIXTURE_FAIL_RESULT      what fail_on_purpose returns (the real one: 1)
//   FIXTURE_WITHOUT_LOWERCASE  leaves lowercase out of the module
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

#ifndef FIXTURE_WITHOUT_LOWERCASE
FIXTURE_EXPORT int lowercase(const char *text, int length)
{
    return map_text(text, length, tolower);
}
#endif

FIXTURE_EXPORT int fail_on_purpose(const char *, int)
{
    return FIXTURE_FAIL_RESULT;
}
