// SPDX-License-Identifier: MIT
// format_trace.h - how a program compiled into a test wrote its output.
//
// A test that includes a program's source unit first renames the program's
// printf, fprintf, puts, fputs, putchar, putc, fputc and fwrite to the
// traced_ functions below (tests/output/tables_test.cpp does).  They write
// what the originals would and record, for every byte written to standard
// output, where it came from: the literal text of the call, or the
// conversion of an argument.  A table whose fields are printed as text
// copied into the program then shows, although its bytes are right.
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

namespace vesk_test {

// The origin of one byte written through a traced call.
enum ByteOrigin : char {
    FROM_LITERAL = 'L', // the format's own text, puts or putchar
    FROM_INTEGER = 'I', // a d, i, o, u, x or X conversion
    FROM_TEXT = 'S',    // an s or c conversion
    FROM_OTHER = 'O'    // a floating-point or pointer conversion
};

// Everything written through the traced calls since the last reset, with
// origin[i] the ByteOrigin of text[i].  unparsed names the first format
// the tracer could not follow (then its text is still written whole, all of
// it counted as literal).
struct FormatTrace {
    std::string text;
    std::string origin;
    std::string unparsed;
};

FormatTrace &format_trace();
void format_trace_reset();

// The parts of text between each '[' and the next ']', as the offsets of
// their first byte and their lengths: the fields of a bracketed table.
struct Field {
    size_t start;
    size_t length;
};
std::vector<Field> bracketed_fields(const std::string &text);

} // namespace vesk_test

int traced_printf(const char *format, ...)
    __attribute__((format(printf, 1, 2)));
int traced_fprintf(FILE *stream, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
int traced_puts(const char *text);
int traced_fputs(const char *text, FILE *stream);
int traced_putchar(int c);
int traced_fputc(int c, FILE *stream);
size_t traced_fwrite(const void *data, size_t size, size_t count, FILE *stream);
