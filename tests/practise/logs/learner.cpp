// SPDX-License-Identifier: MIT
// learner.cpp - the faults whose sanitizer reports are the logs beside it:
// each argument makes one fault.  Built and run, from /tmp/vesk-logs, with
//   g++ -g -O0 -fsanitize=address,undefined -fno-omit-frame-pointer \
//       learner.cpp -o learner
//   ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:\
//   hard_rss_limit_mb=64:exitcode=86 \
//   UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=86 \
//   ./learner KIND > KIND.log 2>&1
// (the process numbers then written as 4242, the rss log cut to its start).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int *escape(void)
{
    int local = 3;
    int *p = &local;
    return p;
}

int main(int argc, char **argv)
{
    const char *what = argc > 1 ? argv[1] : "";
    if (!strcmp(what, "leak")) {
        char *p = (char *)malloc(24); // leak
        p[0] = 1;
        return 0;
    }
    if (!strcmp(what, "badfree")) {
        int x = 1;
        free(&x); // badfree
    }
    if (!strcmp(what, "uar")) {
        int *p = escape();
        return *p; // uar
    }
    if (!strcmp(what, "uaf")) {
        char *p = (char *)malloc(8);
        free(p);     // freed
        return p[2]; // uaf
    }
    if (!strcmp(what, "ub")) {
        int big = 2147483647;
        big += argc; // ub
        return big;
    }
    if (!strcmp(what, "segv")) {
        int *p = (int *)(size_t)16;
        return *p; // segv
    }
    if (!strcmp(what, "rss")) {
        for (;;) {
            char *p = (char *)malloc(1 << 20);
            memset(p, 1, 1 << 20);
        }
    }
    return 0;
}
