// SPDX-License-Identifier: MIT
/*
 * plugin_file_check.h - what plugin_check looks at in the plug-in's file
 * before it lets the dynamic loader open it.
 *
 * The loader trusts the file's ELF headers: it maps every loadable segment
 * as its program header describes it, and reads some segments' contents
 * from the mapped image where their headers say they are.  A few kinds of
 * broken file turn that trust into a crash of the whole process, or a hang,
 * before dlopen can return null:
 *   - not a regular file: opening a FIFO waits for a writer;
 *   - cut short, or any segment whose file bytes run past the end of the
 *     file: the pages mapped past the end fault with SIGBUS when touched;
 *   - a loadable segment with more file bytes than memory bytes (p_filesz >
 *     p_memsz), which no linker writes: the loader's sums for that segment
 *     go wrong and it faults inside dlopen;
 *   - a loadable segment with no file bytes whose start is not page-aligned
 *     and whose offset, rounded down to the page, lies past the end of the
 *     file: the loader maps the page holding its start from the file and
 *     clears the part of it past the start, which faults with SIGBUS;
 *   - a segment the loader reads from the mapped image (the dynamic
 *     section, the program header table, property notes, notes, the TLS
 *     initialisation image) whose bytes are not wholly inside the
 *     file-backed part of one loadable segment: the loader reads memory
 *     that is not mapped, or zeros where the data should be.  A PT_PHDR
 *     must moreover point at the table this check read.
 * Those are what plugin_file_usable refuses.  A loadable segment with no
 * file bytes may lie past the end (a separate .bss) when its start is
 * page-aligned, since the loader then maps nothing of the file for it, or
 * when the page holding its offset is inside the file, since the page the
 * loader maps then exists.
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

/* The loader's page size: the unit it maps segments in. */
static inline uint64_t loader_page_size(void)
{
    long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? (uint64_t)size : 4096;
}

/*
 * True when the size bytes at address start lie wholly inside the
 * file-backed part (p_vaddr to p_vaddr + p_filesz) of one loadable segment
 * of the open file fd; the file offset of start then goes to out_offset.
 */
static inline int inside_a_load_file_part(int fd, const Elf64_Ehdr *header,
                                          uint64_t start, uint64_t size,
                                          uint64_t *out_offset)
{
    Elf64_Phdr load;

    for (int i = 0; i < header->e_phnum; i++) {
        if (!program_header(fd, header, i, &load)) {
            return 0;
        }
        if (load.p_type == PT_LOAD &&
            range_inside(start, size, load.p_vaddr, load.p_filesz)) {
            *out_offset = load.p_offset + (start - load.p_vaddr);
            return 1;
        }
    }
    return 0;
}

/*
 * True when the loader finds the contents of segment where it reads them:
 * a segment it reads from the mapped image lies wholly inside the
 * file-backed part of one loadable segment (zero-filled memory would give
 * it zeros, unmapped memory a crash), and a PT_PHDR points at the program
 * header table this check reads.  What is read: the dynamic section, notes
 * and property notes as far as p_memsz; the program header table, e_phnum
 * entries whatever PT_PHDR's sizes say; the TLS initialisation image, its
 * p_filesz bytes (the rest of the TLS block is zero-filled per thread and
 * takes no room in the image).  Other segments are not read.
 */
static inline int contents_in_image(int fd, const Elf64_Ehdr *header,
                                    const Elf64_Phdr *segment)
{
    uint64_t size = segment->p_memsz;
    uint64_t offset = 0;

    switch (segment->p_type) {
    case PT_DYNAMIC:
    case PT_NOTE:
    case PT_GNU_PROPERTY:
        break;
    case PT_PHDR:
        size = (uint64_t)header->e_phnum * sizeof(Elf64_Phdr);
        break;
    case PT_TLS:
        if (segment->p_filesz == 0) {
            return 1;
        }
        size = segment->p_filesz;
        break;
    default:
        return 1;
    }
    if (!inside_a_load_file_part(fd, header, segment->p_vaddr, size, &offset)) {
        return 0;
    }
    return segment->p_type != PT_PHDR || offset == header->e_phoff;
}

/*
 * True when a loadable segment with no file bytes makes the loader map
 * nothing of the file, or a page of it that exists: it maps the page that
 * holds the segment's start, from the page of the file that holds its
 * offset, unless the start is page-aligned.
 */
static inline int empty_load_mappable(const Elf64_Phdr *load, uint64_t size)
{
    uint64_t page = loader_page_size();

    return load->p_vaddr % page == 0 ||
           load->p_offset - load->p_offset % page < size;
}

/*
 * True when the program header table of the open file fd lies inside its
 * size bytes and every segment it describes is one the loader can map and
 * read as described (see the list at the top).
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
        if (segment.p_type == PT_LOAD && segment.p_filesz == 0 &&
            !empty_load_mappable(&segment, size)) {
            return 0;
        }
        if (!contents_in_image(fd, header, &segment)) {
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
