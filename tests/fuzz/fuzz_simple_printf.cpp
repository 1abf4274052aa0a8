// SPDX-License-Identifier: MIT
// fuzz_simple_printf - both copies of simple_printf on arbitrary type
// strings.
//
// The first byte picks the copy (scan_form's, which quotes a character, or
// mini_printf's).  The rest is read as a type string whose letters are
// followed in the input by the bytes of their argument: 'd' four bytes of
// an int, 'c' one byte, 'f' eight bytes of a double (any bit pattern,
// infinities and NaNs included), 's' a length byte and that many bytes of
// text.  Every other byte is a character of the type string that takes no
// argument.  The string is printed in pieces, one type letter (with the
// characters before it) per call, so that each call gets exactly the
// argument its letter takes; the output must equal what the letters say.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "fuzz_target.h"

void scan_form_simple_printf(const char *fmt, ...);
void mini_printf_simple_printf(const char *fmt, ...);

namespace {

std::string formatted(const char *format, ...)
    __attribute__((format(printf, 1, 2)));
std::string formatted(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char *text = nullptr;
    int n = vasprintf(&text, format, args);
    va_end(args);
    if (n < 0)
        std::abort();
    std::string result(text, static_cast<size_t>(n));
    std::free(text);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool scan_copy = data[0] % 2 == 0;
    auto print =
        scan_copy ? scan_form_simple_printf : mini_printf_simple_printf;
    fuzz::Bytes in(data + 1, size - 1);

    std::string expected;
    std::string piece; // characters of the type string not yet printed
    fuzz::Streams streams(nullptr, 0);
    while (!in.empty()) {
        char letter = static_cast<char>(in.byte());
        if (letter == '\0')
            continue; // a type string cannot hold NUL
        piece += letter;
        switch (letter) {
        case 'd': {
            int v = in.value<int>();
            print(piece.c_str(), v);
            expected += formatted("%d\n", v);
            break;
        }
        case 'c': {
            int v = static_cast<unsigned char>(in.byte());
            print(piece.c_str(), v);
            expected +=
                scan_copy ? formatted("'%c'\n", v) : formatted("%c\n", v);
            break;
        }
        case 'f': {
            double v = in.value<double>();
            print(piece.c_str(), v);
            expected += formatted("%f\n", v);
            break;
        }
        case 's': {
            std::string text;
            for (size_t n = in.byte(); n > 0 && !in.empty(); --n)
                text += static_cast<char>(in.byte());
            print(piece.c_str(), text.c_str());
            expected += text.c_str(); // the string ends at its first NUL
            expected += '\n';
            break;
        }
        default:
            continue; // no argument: the character waits for the next call
        }
        piece.clear();
    }
    print(piece.c_str()); // the tail has no type letter and takes no argument
    streams.finish();
    FUZZ_CHECK(streams.out() == expected,
               "printed: " + streams.out() + "\nexpected: " + expected);
    FUZZ_CHECK(streams.err().empty(), streams.err());
    return 0;
}
