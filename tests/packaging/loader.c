// SPDX-License-Identifier: MIT
/*
 * loader.c - loader PATH: opens the shared object PATH (built from shlib.c)
 * with every symbol bound at once, calls its shlib_run and exits with 0
 * when that returned 0.
 */
#include <dlfcn.h>
#include <stdio.h>

int main(int argc, char *argv[])
{
    void *lib = NULL;
    int (*run)(void) = NULL;
    int rc = 1;

    if (argc != 2) {
        fprintf(stderr, "usage: loader PATH\n");
        return 2;
    }
    lib = dlopen(argv[1], RTLD_NOW);
    if (lib == NULL) {
        fprintf(stderr, "loader: %s\n", dlerror());
        return 1;
    }
    *(void **)&run = dlsym(lib, "shlib_run");
    if (run == NULL) {
        fprintf(stderr, "loader: %s\n", dlerror());
    } else if (run() == 0) {
        rc = 0;
    }
    fflush(stdout);
    dlclose(lib);
    return rc;
}
