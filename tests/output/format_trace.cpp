// SPDX-License-Identifier: MIT
// format_trace.cpp - the traced output calls: each conversion of a format is
// formatted on its own, so every byte written to standard output is known to
// come from the text of the call or from an argument.  Writes to another
// stream go out untraced.
#include "format_trace.h"

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <sys/types.h>
#include <wchar.h>

#include <type_traits>

namespace vesk_test {

FormatTrace &format_trace()
{
    static FormatTrace trace;
    return trace;
}

void format_trace_reset()
{
    format_trace() = FormatTrace{};
}

std::vector<Field> bracketed_fields(const std::string &text)
{
    std::vector<Field> fields;
    size_t open = text.find('[');
    while (open != std::string::npos) {
        size_t close = text.find(']', open + 1);
        if (close == std::string::npos) {
            break;
        }
        fields.push_back({open + 1, close - open - 1});
        open = text.find('[', close + 1);
    }
    return fields;
}

} // namespace vesk_test

using vesk_test::ByteOrigin;
using vesk_test::format_trace;

namespace {

void record(const std::string &text, ByteOrigin origin)
{
    format_trace().text += text;
    format_trace().origin.append(text.size(), static_cast<char>(origin));
}

// One conversion, its '*' already replaced by numbers, formatted with the
// argument its letter and length modifier take.  The directive is taken apart
// from a format the compiler checked at the program's call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename T>
std::string formatted(const std::string &directive, T value)
{
    char small[128];
    int n = snprintf(small, sizeof small, directive.c_str(), value);
    if (n < 0) {
        return "";
    }
    if (static_cast<size_t>(n) < sizeof small) {
        return std::string(small, static_cast<size_t>(n));
    }
    std::string text(static_cast<size_t>(n) + 1, '\0');
    snprintf(&text[0], text.size(), directive.c_str(), value);
    text.resize(static_cast<size_t>(n));
    return text;
}
#pragma GCC diagnostic pop

// An integer conversion formatted with its argument, of the type its
// length modifier names: signed for d and i, unsigned for o, u, x and X.
template <bool Signed>
std::string integer(const std::string &directive, const std::string &length,
                    va_list *args)
{
    if (length == "ll" || length == "q") {
        using T = std::conditional_t<Signed, long long, unsigned long long>;
        return formatted(directive, va_arg(*args, T));
    }
    if (length == "l") {
        using T = std::conditional_t<Signed, long, unsigned long>;
        return formatted(directive, va_arg(*args, T));
    }
    if (length == "j") {
        using T = std::conditional_t<Signed, intmax_t, uintmax_t>;
        return formatted(directive, va_arg(*args, T));
    }
    if (length == "z") {
        using T = std::conditional_t<Signed, ssize_t, size_t>;
        return formatted(directive, va_arg(*args, T));
    }
    if (length == "t") {
        return formatted(directive, va_arg(*args, ptrdiff_t));
    }
    using T = std::conditional_t<Signed, int, unsigned int>;
    return formatted(directive, va_arg(*args, T));
}

// Formats the conversion directive (from '%' to its letter, length modifier
// included) with the next argument; false for a letter this does not know.
bool convert(const std::string &directive, const std::string &length,
             char letter, va_list *args, std::string *out, ByteOrigin *origin)
{
    *origin = ByteOrigin::FROM_INTEGER;
    switch (letter) {
    case 'd':
    case 'i':
        *out = integer<true>(directive, length, args);
        return true;
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        *out = integer<false>(directive, length, args);
        return true;
    case 'c':
        *origin = ByteOrigin::FROM_TEXT;
        if (length == "l") {
            *out = formatted(directive, va_arg(*args, wint_t));
        } else {
            *out = formatted(directive, va_arg(*args, int));
        }
        return true;
    case 's':
        *origin = ByteOrigin::FROM_TEXT;
        if (length == "l") {
            *out = formatted(directive, va_arg(*args, const wchar_t *));
        } else {
            *out = formatted(directive, va_arg(*args, const char *));
        }
        return true;
    case 'p':
        *origin = ByteOrigin::FROM_OTHER;
        *out = formatted(directive, va_arg(*args, void *));
        return true;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        *origin = ByteOrigin::FROM_OTHER;
        if (length == "L") {
            *out = formatted(directive, va_arg(*args, long double));
        } else {
            *out = formatted(directive, va_arg(*args, double));
        }
        return true;
    default:
        return false;
    }
}

// Writes text to standard output as the traced call's output.
int emit(const std::string &text)
{
    if (!text.empty() &&
        fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
        return EOF;
    }
    return static_cast<int>(text.size());
}

// printf's work on standard output, traced: what the format and args
// write, with the origin of every byte.
int traced_vprintf(const char *format, va_list *args)
{
    std::string written;
    std::string origins;
    const char *c = format;

    while (*c != '\0') {
        if (*c != '%') {
            written += *c;
            origins += static_cast<char>(ByteOrigin::FROM_LITERAL);
            c++;
            continue;
        }
        if (c[1] == '%') {
            written += '%';
            origins += static_cast<char>(ByteOrigin::FROM_LITERAL);
            c += 2;
            continue;
        }
        // %[flags][width][.precision][length]letter, each '*' taken from
        // the arguments and written into the directive as a number.
        const char *start = c++;
        std::string directive = "%";
        while (*c != '\0' && strchr("-+ #0'", *c) != nullptr) {
            directive += *c++;
        }
        if (*c == '*') {
            int width = va_arg(*args, int);
            if (width < 0) {
                directive += '-';
            }
            directive +=
                std::to_string(width < 0 ? -static_cast<long>(width) : width);
            c++;
        }
        while (*c >= '0' && *c <= '9') {
            directive += *c++;
        }
        if (*c == '.') {
            c++;
            if (*c == '*') {
                int precision = va_arg(*args, int);
                if (precision >= 0) {
                    directive += "." + std::to_string(precision);
                }
                c++;
            } else {
                directive += '.';
                while (*c >= '0' && *c <= '9') {
                    directive += *c++;
                }
            }
        }
        std::string length;
        while (*c != '\0' && strchr("hlqjztL", *c) != nullptr) {
            length += *c++;
        }
        // An hh or h argument arrives promoted to int; the directive keeps the
        // modifier, so snprintf converts it back as printf would.
        const std::string promoted =
            length == "hh" || length == "h" ? "" : length;
        std::string piece;
        ByteOrigin origin = ByteOrigin::FROM_LITERAL;
        if (*c == '\0' || !convert(directive + length + *c, promoted, *c, args,
                                   &piece, &origin)) {
            // Not followed: the rest goes out as it stands, and the trace
            // says so.
            if (format_trace().unparsed.empty()) {
                format_trace().unparsed = format;
            }
            written += start;
            origins.append(strlen(start),
                           static_cast<char>(ByteOrigin::FROM_LITERAL));
            break;
        }
        written += piece;
        origins.append(piece.size(), static_cast<char>(origin));
        c++;
    }

    format_trace().text += written;
    format_trace().origin += origins;
    return emit(written);
}

} // namespace

int traced_printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = traced_vprintf(format, &args);
    va_end(args);
    return n;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
int traced_fprintf(FILE *stream, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = stream == stdout ? traced_vprintf(format, &args)
                             : vfprintf(stream, format, args);
    va_end(args);
    return n;
}
#pragma GCC diagnostic pop

int traced_puts(const char *text)
{
    std::string line = std::string(text) + "\n";
    record(line, ByteOrigin::FROM_LITERAL);
    return emit(line) == EOF ? EOF : 1;
}

int traced_fputs(const char *text, FILE *stream)
{
    if (stream != stdout) {
        return fputs(text, stream);
    }
    record(text, ByteOrigin::FROM_LITERAL);
    return emit(text) == EOF ? EOF : 1;
}

int traced_putchar(int c)
{
    return traced_fputc(c, stdout);
}

int traced_fputc(int c, FILE *stream)
{
    if (stream != stdout) {
        return fputc(c, stream);
    }
    std::string one(1, static_cast<char>(c));
    record(one, ByteOrigin::FROM_LITERAL);
    return emit(one) == EOF ? EOF : static_cast<unsigned char>(c);
}

size_t traced_fwrite(const void *data, size_t size, size_t count, FILE *stream)
{
    if (stream != stdout || size == 0) {
        return fwrite(data, size, count, stream);
    }
    std::string bytes(static_cast<const char *>(data), size * count);
    record(bytes, ByteOrigin::FROM_LITERAL);
    return emit(bytes) == EOF ? 0 : count;
}
