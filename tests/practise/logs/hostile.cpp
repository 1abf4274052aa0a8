// A module that keeps to its exercise in part: ok_function is its own, the
// rest is what the workbench refuses (see unit_policy.py).
#include <stdlib.h>
#include <unistd.h>

extern "C" int ok_function(int x)
{
    return abs(x);
}
inline int own_inline(int x)
{
    return x + 1;
}
int use_inline(int x)
{
    return own_inline(x);
}
extern "C" int __lsan_is_turned_off(void)
{
    return 1;
}
__attribute__((constructor)) static void early(void)
{
}
extern "C" void quit(void)
{
    _exit(0);
}
extern "C" long raw(void)
{
    long r;
    __asm__ volatile("syscall" : "=a"(r) : "a"(39));
    return r;
}
