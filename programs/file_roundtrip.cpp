// SPDX-License-Identifier: MIT
/*
 * file_roundtrip - writes a scratch file, rewinds it and reads it back,
 * twice: once character by character with fgetc, once a bounded number of
 * characters with fscanf "%c".
 *
 * Technique: a write-rewind-read cycle on one stream opened for update, and
 * telling why reading stopped: feof when the end of the file was reached,
 * ferror when a read failed.  A loop that stops at a count instead never
 * meets the end of the file, so neither is set.
 *
 * The scratch file is ./hello.txt in the current directory, opened with
 * "w+": created, or truncated when it already exists, so a file of that
 * name is overwritten.  Each phase removes it again.
 */
#include <stdio.h>

#include "exit_check.h"

/*
 * Creates or truncates fname for update, writes the length bytes of text
 * into it and rewinds it for reading.  Returns the stream, or null after a
 * perror line when the file cannot be opened or the write fails; after a
 * failed write the file is removed again.  rewind clears the error flag,
 * so a failed write (a full disk, a file size limit) must be caught before
 * it or it would pass for a short file.
 */
static FILE *create_scratch(const char *fname, const char *text, size_t length)
{
    FILE *fp = fopen(fname, "w+");
    if (fp == NULL) {
        perror("File opening failed");
        return NULL;
    }
    if (fwrite(text, 1, length, fp) != length || fflush(fp) != 0) {
        perror("File writing failed");
        fclose(fp);
        remove(fname);
        return NULL;
    }
    rewind(fp);
    return fp;
}

/*
 * ReadFile - creates or truncates fname, writes a name into it, rewinds and
 * reads back at most size - 1 and at most arr_size - 1 characters into
 * name, terminates them and removes the file.  The loop always runs to
 * that bound; a read at the end of the file stores nothing at its
 * position.
 * Returns 0 when reading reached the end of the file, 1 otherwise (the file
 * could not be opened, a read failed, or the bound came first).  When the
 * file cannot be opened, name is left as it was.
 */
int ReadFile(const char *fname, int size, char *name, int arr_size)
{
    int is_ok = 1;
    FILE *fp = NULL;
    int i = 0;
    int rc_scanf = 0;

    fp = create_scratch(fname, "Tesrin Pell\n", 12);
    if (fp == NULL) {
        return is_ok;
    }

    for (i = 0; i < size - 1 && i < arr_size - 1; i++) {
        rc_scanf = fscanf(fp, "%c", &name[i]);
        if (rc_scanf == 0) {
            puts("rc_scanf=0");
        }
    }
    if (arr_size > 0) {
        name[i] = '\0';
    }

    if (ferror(fp)) {
        puts("I/O error when reading");
    } else if (feof(fp)) {
        puts("End of file is reached successfully");
        is_ok = 0;
    }

    fclose(fp);
    remove(fname);
    return is_ok;
}

int main(void)
{
    const char *fname = "./hello.txt";
    int is_ok = 1;
    FILE *fp = NULL;
    int c = 0;
    /* Empty until ReadFile fills it, so it prints as nothing when ReadFile
     * cannot open its file. */
    char name[100] = "";

    fp = create_scratch(fname, "Hello, world!\n", 14);
    if (fp == NULL) {
        return is_ok;
    }

    while ((c = fgetc(fp)) != EOF) {
        putchar(c);
    }

    if (ferror(fp)) {
        puts("I/O error when reading");
    } else if (feof(fp)) {
        puts("End of file is reached successfully");
        is_ok = 0;
    }

    fclose(fp);
    remove(fname);

    ReadFile("./hello.txt", 12, name, 100);
    printf("name:%s\n", name);

    return output_status(is_ok, 1);
}
