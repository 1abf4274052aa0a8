// SPDX-License-Identifier: MIT
// fuzz_read_scan - scan_form's reader on arbitrary standard input.
//
// The first byte picks what runs, the rest is standard input: read_scan with
// each format scan_form uses ("%s" with the maximum lengths 100, 5 and 0,
// "%d", "%c\n"), or the whole questionnaire (its main).  Each result is
// checked against what the input says it must be; standard error may hold
// nothing but the reader's own reports.
#include <cstring>
#include <string>

#include "fuzz_target.h"
#include "number_reference.h"

int read_scan(const char *fmt, ...);
int scan_form_main(int argc, char *argv[]);

namespace {

const char *const kSource = "programs/scan_form.cpp";

// What read_long makes of a line: the number its first 100 characters stand
// for (a NUL byte ends the digits as it ends the program's C string), worked
// out independently of the program's conversion.
long expected_number(const std::string &line)
{
    return vesk_test::reference_number(line.substr(0, 100));
}

void check_string(const std::string &input, const uint8_t *data, size_t size,
                  int max_buffer)
{
    fuzz::Streams streams(data, size);
    char *text = reinterpret_cast<char *>(0x1);
    int rc = read_scan("%s", max_buffer, &text);
    streams.finish();
    size_t newline = input.find('\n');
    if (newline == std::string::npos) {
        FUZZ_CHECK(rc == -1, "a line without its newline was accepted");
        FUZZ_CHECK(text == nullptr,
                   "the string pointer was not cleared on failure");
        FUZZ_CHECK(!streams.err().empty() &&
                       fuzz::only_reports_of(streams.err(), kSource),
                   streams.err());
        return;
    }
    FUZZ_CHECK(rc == 0, streams.err());
    FUZZ_CHECK(text != nullptr, "no string");
    std::string line = input.substr(0, newline);
    size_t kept = std::min(line.size(), static_cast<size_t>(max_buffer));
    FUZZ_CHECK(std::memcmp(text, line.data(), kept) == 0,
               "the string is not the line's start");
    for (size_t i = kept; i <= static_cast<size_t>(max_buffer); ++i)
        FUZZ_CHECK(text[i] == '\0', "the buffer is not zero past the line");
    FUZZ_CHECK(streams.out().empty() && streams.err().empty(),
               streams.out() + streams.err());
    std::free(text);
}

void check_number(const std::string &input, const uint8_t *data, size_t size)
{
    fuzz::Streams streams(data, size);
    long value = 99;
    int rc = read_scan("%d", &value);
    streams.finish();
    FUZZ_CHECK(streams.out() == "hello_int", streams.out());
    size_t newline = input.find('\n');
    bool has_line = newline != std::string::npos;
    if (!has_line || input[0] == '\0' || newline == 0) {
        FUZZ_CHECK(rc == -1, "an empty or unfinished number line was accepted");
        FUZZ_CHECK(!streams.err().empty() &&
                       fuzz::only_reports_of(streams.err(), kSource),
                   streams.err());
        return;
    }
    FUZZ_CHECK(rc == 0, streams.err());
    FUZZ_CHECK(streams.err().empty(), streams.err());
    FUZZ_CHECK(value == expected_number(input.substr(0, newline)),
               std::to_string(value));
}

void check_character(const std::string &input, const uint8_t *data, size_t size)
{
    fuzz::Streams streams(data, size);
    char c = ' ';
    int rc = read_scan("%c\n", &c);
    streams.finish();
    // One character for the conversion and one for the format's newline.
    if (input.size() < 2) {
        FUZZ_CHECK(rc == -1, "a short input was accepted");
        FUZZ_CHECK(!streams.err().empty() &&
                       fuzz::only_reports_of(streams.err(), kSource),
                   streams.err());
        return;
    }
    FUZZ_CHECK(rc == 0, streams.err());
    FUZZ_CHECK(c == input[0], "wrong character");
    FUZZ_CHECK(streams.out().empty() && streams.err().empty(),
               streams.out() + streams.err());
}

void check_form(const uint8_t *data, size_t size)
{
    fuzz::Streams streams(data, size);
    char name[] = "scan_form";
    char *argv[] = {name, nullptr};
    int rc = scan_form_main(1, argv);
    streams.finish();
    const std::string &out = streams.out();
    FUZZ_CHECK(out.rfind("What's your first name? ", 0) == 0, out);
    if (rc == 0) {
        FUZZ_CHECK(streams.err().empty(), streams.err());
        FUZZ_CHECK(out.find("----- RESULTS -----\n") != std::string::npos, out);
        // The last block ends with the age as a number on a line of its own.
        size_t age = out.rfind("Age: \n");
        FUZZ_CHECK(age != std::string::npos, out);
        std::string tail = out.substr(age + 6);
        FUZZ_CHECK(tail.size() >= 2 && tail.back() == '\n' &&
                       tail.find_first_not_of("-0123456789") == tail.size() - 1,
                   tail);
    } else {
        FUZZ_CHECK(rc == -1, std::to_string(rc));
        FUZZ_CHECK(out.find("RESULTS") == std::string::npos,
                   "results after a failed answer");
        FUZZ_CHECK(!streams.err().empty() &&
                       fuzz::only_reports_of(streams.err(), kSource),
                   streams.err());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0] % 6;
    const uint8_t *in = data + 1;
    const size_t n = size - 1;
    const std::string input(reinterpret_cast<const char *>(in), n);
    switch (mode) {
    case 0:
        check_string(input, in, n, 100);
        break;
    case 1:
        check_string(input, in, n, 5);
        break;
    case 2:
        check_string(input, in, n, 0);
        break;
    case 3:
        check_number(input, in, n);
        break;
    case 4:
        check_character(input, in, n);
        break;
    default:
        check_form(in, n);
        break;
    }
    return 0;
}
