#include <stdlib.h>
#include <stdio.h>
#include <string.h>
int *escape(void) { int local = 3; int *p = &local; return p; }
int main(int argc, char **argv)
{
    const char *what = argc > 1 ? argv[1] : "";
    if (!strcmp(what, "leak")) { char *p = (char *)malloc(24); p[0] = 1; return 0; }
    if (!strcmp(what, "badfree")) { int x = 1; free(&x); }
    if (!strcmp(what, "uar")) { int *p = escape(); return *p; }
    if (!strcmp(what, "uaf")) { char *p = (char *)malloc(8); free(p); return p[2]; }
    if (!strcmp(what, "ub")) { int big = 2147483647; big += argc; return big; }
    if (!strcmp(what, "segv")) { int *p = (int *)(size_t)16; return *p; }
    if (!strcmp(what, "rss")) { for (;;) { char *p = (char *)malloc(1 << 20); memset(p, 1, 1 << 20); } }
    return 0;
}
