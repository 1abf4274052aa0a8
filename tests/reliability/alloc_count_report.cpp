// alloc_count_report.cpp - linked into the reliability builds of the
// programs next to the failure shim.  When VESK_FAIL_ALLOC_REPORT names a
// file, the process writes "<seen> <refused>" there as it exits (through
// exit or a return from main): the allocations the armed shim counted and
// how many of them it refused.  A run that refused none reached no k-th
// allocation, which ends a sweep.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "fail_alloc.h"

namespace {

__attribute__((destructor)) void write_allocation_report()
{
    const char *path = std::getenv("VESK_FAIL_ALLOC_REPORT");
    if (path == nullptr || *path == '\0')
        return;
    char line[64];
    int n = std::snprintf(line, sizeof line, "%ld %ld\n", fail_alloc_seen(),
                          fail_alloc_refused());
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    if (n > 0 && write(fd, line, static_cast<size_t>(n)) != n) {
        // The sweep sees the missing or short report and fails.
    }
    close(fd);
}

} // namespace
