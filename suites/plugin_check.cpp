// SPDX-License-Identifier: MIT
/*
 * plugin_check - loads the text plug-in at run time, looks each of its four
 * functions up by name, calls it and checks the result.
 *
 * The technique: run-time loading with dlopen/dlsym.  The program is not
 * linked against libtextfx; it opens "build/libtextfx.so" with lazy binding
 * and finds every function by its name immediately before calling it, all
 * through one pointer type, lib_function.  The path is relative and holds a
 * slash, so the loader opens it relative to the working directory without
 * searching: start the program from the directory that holds build/, as
 * ./build/plugin_check.
 *
 * The library is closed only after every function step passed; a failed
 * step ends the program with it still open.
 *
 * Before dlopen sees the path, the program makes sure it names a complete
 * ELF object for this machine (plugin_file_usable): the loader trusts the
 * file's headers, and a plug-in cut short by an interrupted build would
 * otherwise kill the process with SIGBUS, a FIFO would block it forever.
 */
#include <dlfcn.h>
#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#define MINUNIT_PLUGIN_FORM
#include "minunit.h"

/* The shape of every plug-in function: a text and its length in, a status
 * out. */
typedef int (*lib_function)(const char *data, int length);

/*
 * Looks func_to_run up in the opened library lib, calls it with data and
 * the length of data, and compares its result with expected.  lib_file names
 * the library in the report only.
 * Returns 0 when the function was found and returned expected; otherwise 1,
 * after an error report.
 * The reports: "Did not find %s function in the library %s: %s" with
 * func_to_run, lib_file and the loader's message (or "its address is null"
 * for a symbol found at address null), and "Function %s return %d for data:
 * %s" with func_to_run, the result and data.
 */
static int check_function(const char *func_to_run, const char *data,
                          int expected, const char *lib_file, void *lib)
{
    lib_function func = NULL;
    const char *loader_error = NULL;
    int length = 0;
    int rc = 0;

    dlerror(); /* forget any earlier loader failure */
    func = (lib_function)dlsym(lib, func_to_run);
    /* Fetched before the report, which then reads errno as dlerror left it;
     * a symbol found with a null address leaves no loader message. */
    loader_error = dlerror();
    DIAG_CHECK(func != NULL, "Did not find %s function in the library %s: %s",
               func_to_run, lib_file,
               loader_error != NULL ? loader_error : "its address is null");

    length = (int)strlen(data);
    rc = func(data, length);
    DIAG_CHECK(rc == expected, "Function %s return %d for data: %s",
               func_to_run, rc, data);

    return 0;

error:
    return 1;
}

/*
 * True when every segment that the ELF header of the open file fd
 * describes lies inside its size bytes, the program header table too, and
 * one of them is loadable.
 */
static int segments_inside(int fd, const Elf64_Ehdr *header, uint64_t size)
{
    Elf64_Phdr segment;
    int loadable = 0;

    if (header->e_phoff > size ||
        (uint64_t)header->e_phnum * sizeof segment > size - header->e_phoff) {
        return 0;
    }
    for (int i = 0; i < header->e_phnum; i++) {
        off_t at = (off_t)(header->e_phoff + (uint64_t)i * sizeof segment);
        if (pread(fd, &segment, sizeof segment, at) !=
                (ssize_t)sizeof segment ||
            segment.p_offset > size ||
            segment.p_filesz > size - segment.p_offset) {
            return 0;
        }
        if (segment.p_type == PT_LOAD) {
            loadable = 1;
        }
    }
    return loadable;
}

/*
 * Returns 1 when path names what dlopen can load without harm: a regular
 * file holding a 64-bit little-endian ELF object for x86-64 whose segments
 * all lie inside the file; 0 for anything else (missing, a directory, a
 * FIFO or device, an empty or cut-short file, another machine's object).
 * The loader maps segments as the headers describe them, and a page mapped
 * past the end of the file faults with SIGBUS when touched; opening a FIFO
 * for reading would wait for a writer, so the path is opened without
 * blocking.  The file could still change before dlopen opens it again;
 * this guards against broken files, not against a race.  errno is left as
 * it was, so a refused file is reported exactly like a missing one.
 */
static int plugin_file_usable(const char *path)
{
    int saved_errno = errno;
    int fd = -1;
    struct stat st;
    Elf64_Ehdr header;

    fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        goto error;
    }
    if (pread(fd, &header, sizeof header, 0) != (ssize_t)sizeof header ||
        memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_machine != EM_X86_64 ||
        header.e_phentsize != sizeof(Elf64_Phdr) ||
        !segments_inside(fd, &header, (uint64_t)st.st_size)) {
        goto error;
    }
    close(fd);
    errno = saved_errno;
    return 1;

error:
    if (fd >= 0) {
        close(fd);
    }
    errno = saved_errno;
    return 0;
}

/* Opens the plug-in, runs its four functions in order and closes it.  The
 * steps, each with the message of the assertion that fails it: opening
 * build/libtextfx.so ("Failed to open the library to test.");
 * print_a_message with "Hello, Tesrin" expecting 0 ("print_a_message
 * failed."); uppercase, then lowercase, with "hello, Tesrin" expecting 0
 * ("uppercase failed.", "lowercase failed."); fail_on_purpose with "Hello"
 * expecting 1 ("fail_on_purpose should fail."); closing the library ("Failed
 * to close lib."). */
static const char *test(void)
{
    const char *lib_file = "build/libtextfx.so";
    void *lib = NULL;
    int rc = 0;

    /* Cleared first, so that a failed open reports the errno the loader left
     * and not one left over from writing the banner. */
    errno = 0;
    lib = plugin_file_usable(lib_file) ? dlopen(lib_file, RTLD_LAZY) : NULL;
    SUITE_ASSERT(lib != NULL, "Failed to open the library to test.");

    SUITE_ASSERT(check_function("print_a_message", "Hello, Tesrin", 0, lib_file,
                                lib) == 0,
                 "print_a_message failed.");
    SUITE_ASSERT(
        check_function("uppercase", "hello, Tesrin", 0, lib_file, lib) == 0,
        "uppercase failed.");
    SUITE_ASSERT(
        check_function("lowercase", "hello, Tesrin", 0, lib_file, lib) == 0,
        "lowercase failed.");
    SUITE_ASSERT(check_function("fail_on_purpose", "Hello", 1, lib_file, lib) ==
                     0,
                 "fail_on_purpose should fail.");

    rc = dlclose(lib);
    SUITE_ASSERT(rc == 0, "Failed to close lib.");

    return NULL;
}

static const char *all_tests(void)
{
    SUITE_START();

    SUITE_RUN(test);

    return NULL;
}

SUITE_MAIN(all_tests)
