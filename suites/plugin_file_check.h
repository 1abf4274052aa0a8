// SPDX-License-Identifier: MIT
/*
 * plugin_file_check.h - what plugin_check looks at in the plug-in's file
 * before it lets the dynamic loader open it.
 *
 * The loader trusts the file's ELF headers: it maps every loadable segment
 * as its program header describes it, and reads the dynamic section where
 * the header says it is.  A few kinds of broken file turn that trust into a
 * crash of the whole process, or a hang, before dlopen can return null:
 *   - not a regular file: opening a FIFO waits for a writer;
 *   - cut short, or any segment whose file bytes run past the end of the
 *     file: the pages mapped past the end fault with SIGBUS when touched;
 *   - a loadable segment with more file bytes than memory bytes (p_filesz >
 *     p_memsz), which no linker writes: the loader's sums for that segment
 *     go wrong and it faults inside dlopen;
 *   - a dynamic segment whose address range is not wholly inside one
 *     loadable segment's: the loader reads it from memory that is not
 *     mapped.
 * Those are what plugin_file_usable refuses.  A loadable segment with no file
 * bytes may lie past the end (a separate .bss): nothing of it is read from
 * the file.
 *
 * What the loader refuses by itself with a plain dlopen failure (an object
 * for another machine, no loadable segment at all) is left to it.  The only
 * header fields checked that it would check too are the ones the reads here
 * depend on: the class and byte order (the headers are read as 64-bit
 * little-endian ones) and the size of a program header entry.
 *
 * Out of reach of any file check: a plug-in whose dynamic section is
 * well-placed but made to mislead the loader, and a plug-in's own code,
 * which runs as soon as it is loaded (its constructors).  Loading a plug-in
 * means trusting it.
 *
 * Header-only, for plugin_check.cpp alone: the program stays one source
 * unit of the loader technique, with this check beside it.
 */
#ifndef VESK_PLUGIN_FILE_CHECK_H
#define VESK_PLUGIN_FILE_CHECK_H

#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* True when the range of size bytes at start lies inside the range of
 * outer_size bytes at outer (no wrap-around). */
static inline int range_inside(uint64_t start, uint64_t size, uint64_t outer,
                               uint64_t outer_size)
{
    return start >= outer && start - outer <= outer_size &&
           size <= outer_size - (start - outer);
}

/* Reads program header i of the open file fd; 1 on success. */
static inline int program_header(int fd, const Elf64_Ehdr *header, int i,
                                 Elf64_Phdr *segment)
{
    off_t at = (off_t)(header->e_phoff + (uint64_t)i * sizeof *segment);
    return pread(fd, segment, sizeof *segment, at) == (ssize_t)sizeof *segment;
}

/* True when the dynamic segment lies wholly inside one loadable segment's
 * address range. */
static inline int dynamic_inside_a_load(int fd, const Elf64_Ehdr *header,
                                        const Elf64_Phdr *dynamic)
{
    Elf64_Phdr segment;

    for (int i = 0; i < header->e_phnum; i++) {
        if (!program_header(fd, header, i, &segment)) {
            return 0;
        }
        if (segment.p_type == PT_LOAD &&
            range_inside(dynamic->p_vaddr, dynamic->p_memsz, segment.p_vaddr,
                         segment.p_memsz)) {
            return 1;
        }
    }
    return 0;
}

/*
 * True when the program header table of the open file fd lies inside its
 * size bytes and every segment it describes is one the loader can map as
 * described (see the list at the top).
 */
static inline int segments_mappable(int fd, const Elf64_Ehdr *header,
                                    uint64_t size)
{
    Elf64_Phdr segment;

    if (!range_inside(header->e_phoff,
                      (uint64_t)header->e_phnum * sizeof segment, 0, size)) {
        return 0;
    }
    for (int i = 0; i < header->e_phnum; i++) {
        if (!program_header(fd, header, i, &segment)) {
            return 0;
        }
        if (segment.p_filesz != 0 &&
            !range_inside(segment.p_offset, segment.p_filesz, 0, size)) {
            return 0;
        }
        if (segment.p_type == PT_LOAD && segment.p_filesz > segment.p_memsz) {
            return 0;
        }
        if (segment.p_type == PT_DYNAMIC &&
            !dynamic_inside_a_load(fd, header, &segment)) {
            return 0;
        }
    }
    return 1;
}

/*
 * Returns 1 when path names a file that dlopen may open without crashing or
 * blocking the process, as far as its headers show (see the top of this
 * file); 0 for anything else: missing, a directory, a FIFO or device, an
 * empty or cut-short file, broken segment headers.  The path is opened
 * without blocking, so a FIFO is seen for what it is.  The file could still
 * change before dlopen opens it again; this guards against broken files,
 * not against a race.  errno is left as it was, so a refused file is
 * reported exactly like a missing one.
 */
static inline int plugin_file_usable(const char *path)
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
        header.e_phentsize != sizeof(Elf64_Phdr) ||
        !segments_mappable(fd, &header, (uint64_t)st.st_size)) {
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

#endif /* VESK_PLUGIN_FILE_CHECK_H */
