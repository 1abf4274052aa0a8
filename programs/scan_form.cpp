// SPDX-License-Identifier: MIT
/*
 * scan_form - asks for a first name, an initial, a last name and an age,
 * then prints the answers twice.
 *
 * Technique: a small format-driven reader built on variadic arguments.
 * read_scan walks a format string and, for each conversion, takes the next
 * target from its argument list and fills it: "%s" and "%d" read a whole
 * line, "%c" and every literal character of the format consume exactly one
 * input character.  Each layer that fails writes its own report, so one bad
 * answer leaves a stack of reports on standard error, innermost first.
 *
 * The second results block goes through simple_printf, a tiny printer whose
 * format is a string of type letters.  This copy prints a character between
 * single quotes.
 */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include "console_input.h"
#include "exit_check.h"
#include "vesk/diag.h"

/*
 * read_string - reads one line of standard input into a new buffer of
 * max_buffer + 1 zeroed bytes.  The newline is consumed, not stored.  A line
 * longer than max_buffer keeps its first max_buffer characters; the rest of
 * it, newline included, is read and discarded.
 * Returns 0 with *out_string owned by the caller (release it with free), or
 * -1 after a report ("Out of memory.", "Input error." when input ends or
 * fails before the newline) with *out_string null.  A negative max_buffer is
 * refused before anything is read: "Invalid maximum length: %d" with it.
 */
int read_string(char **out_string, int max_buffer)
{
    int count = 0;
    int c = 0;

    /* The report of a failed read names only what this read met. */
    errno = 0;
    *out_string = NULL;
    DIAG_CHECK(max_buffer >= 0, "Invalid maximum length: %d", max_buffer);
    *out_string = (char *)calloc(1, (size_t)max_buffer + 1);
    DIAG_CHECK_MEM(*out_string);

    for (;;) {
        c = fgetc(stdin);
        if (c == '\n') {
            break;
        }
        if (c == EOF) {
            clear_errno_unless_read_error();
        }
        DIAG_CHECK(c != EOF, "Input error.");
        /* Past max_buffer the rest of the line is read and dropped. */
        if (count < max_buffer) {
            (*out_string)[count] = (char)c;
            count++;
        }
    }
    return 0;
error:
    if (*out_string) {
        free(*out_string);
    }
    *out_string = NULL;
    return -1;
}

/*
 * read_long - reads one line of standard input as a number: what atoi makes
 * of it (so abc gives 0 and 12abc gives 12), saturated at the int range.
 * Always writes "hello_int" to standard output once the line has been read.
 * Returns 0 with the number in *out_long, or -1 after a report ("Failed to
 * read number.", or "Input number: " for an empty line, which still sets
 * *out_long to 0).
 */
int read_long(long *out_long)
{
    char *input = NULL;
    int rc = read_string(&input, 100);

    printf("hello_int");
    DIAG_CHECK(rc == 0, "Failed to read number.");

    *out_long = atoi_saturating(input);
    DIAG_CHECK(input[0] != '\0', "Input number: %s", input);

    free(input);
    return 0;
error:
    if (input) {
        free(input);
    }
    return -1;
}

/*
 * read_scan - reads standard input under the control of fmt.  "%d" takes a
 * long * and reads a line as a number (read_long); "%c" takes a char * and
 * stores the next input character, whatever it is; "%s" takes an int (the
 * maximum length) and a char ** and reads a line (read_string).  Every other
 * character of fmt consumes one input character without looking at it.
 * After every step, end of input or a read error fails the call.
 * Returns 0, or -1 after a report.  Strings that earlier conversions of the
 * same call allocated stay with the caller even on failure.
 * The reports, each added on top of those of the step that failed: "Failed
 * to read long." (a "%d" step), "Failed to read string." (a "%s" step),
 * "Input error." (end of input or a read error after a step), "Invalid
 * format." (a "%" followed by anything but d, c or s) and "Invalid format,
 * you ended with %." (a "%" at the end of fmt); nothing is read for an
 * invalid conversion.
 */
int read_scan(const char *fmt, ...)
{
    va_list argp;
    int i = 0;
    int rc = 0;
    long *out_long = NULL;
    char *out_char = NULL;
    char **out_string = NULL;
    int max_buffer = 0;

    va_start(argp, fmt);

    for (i = 0; fmt[i] != '\0'; i++) {
        if (fmt[i] == '%') {
            i++;
            switch (fmt[i]) {
            case '\0':
                DIAG_SENTINEL("Invalid format, you ended with %%.");
            case 'd':
                out_long = va_arg(argp, long *);
                rc = read_long(out_long);
                DIAG_CHECK(rc == 0, "Failed to read long.");
                break;
            case 'c':
                out_char = va_arg(argp, char *);
                *out_char = (char)fgetc(stdin);
                break;
            case 's':
                max_buffer = va_arg(argp, int);
                out_string = va_arg(argp, char **);
                rc = read_string(out_string, max_buffer);
                DIAG_CHECK(rc == 0, "Failed to read string.");
                break;
            default:
                DIAG_SENTINEL("Invalid format.");
            }
        } else {
            fgetc(stdin);
        }

        if (feof(stdin)) {
            clear_errno_unless_read_error();
        }
        DIAG_CHECK(!feof(stdin) && !ferror(stdin), "Input error.");
    }

    va_end(argp);
    return 0;
error:
    va_end(argp);
    return -1;
}

/*
 * simple_printf - prints one argument per type letter of fmt, each on a
 * line of its own: 'd' an int, 'c' a character (passed as int) between
 * single quotes, 'f' a double with six decimals, 's' a string.  Other
 * characters are skipped and take no argument.
 */
void simple_printf(const char *fmt, ...)
{
    va_list args;
    int i = 0;
    int c = 0;
    double d = 0.0;
    char *str = NULL;

    va_start(args, fmt);
    for (; *fmt != '\0'; fmt++) {
        switch (*fmt) {
        case 'd':
            i = va_arg(args, int);
            printf("%d\n", i);
            break;
        case 'c':
            c = va_arg(args, int);
            printf("'%c'\n", c);
            break;
        case 'f':
            d = va_arg(args, double);
            printf("%f\n", d);
            break;
        case 's':
            str = va_arg(args, char *);
            puts(str);
            break;
        default:
            break;
        }
    }
    va_end(args);
}

int main(int argc, char *argv[])
{
    char *first_name = NULL;
    char initial = ' ';
    char *last_name = NULL;
    long age = 0;
    int rc = 0;

    (void)argc;
    (void)argv;

    printf("What's your first name? ");
    rc = read_scan("%s", 100, &first_name);
    DIAG_CHECK(rc == 0, "Failed first name.");

    printf("What's your initial? ");
    rc = read_scan("%c\n", &initial);
    DIAG_CHECK(rc == 0, "Failed initial.");

    printf("What's your last name? ");
    rc = read_scan("%s", 100, &last_name);
    DIAG_CHECK(rc == 0, "Failed last name.");

    printf("How old are you? ");
    rc = read_scan("%d", &age);
    DIAG_CHECK(rc == 0, "Failed to read age.");

    puts("----- RESULTS -----");
    /* The names carry no newline, so the next item follows on the line. */
    printf("First Name: %s", first_name);
    printf("Initial: '%c'\n", initial);
    printf("Last Name: %s", last_name);
    printf("Age: %ld\n", age);

    puts("----- RESULTS -----\n");
    puts("First Name: ");
    simple_printf("s", first_name);
    puts("Initial: ");
    simple_printf("c", initial);
    puts("Last Name: ");
    simple_printf("s", last_name);
    puts("Age: ");
    /* age came from a saturated int conversion, so it fits an int. */
    simple_printf("d", (int)age);

    free(first_name);
    free(last_name);
    return output_status(0, -1);
error:
    if (first_name) {
        free(first_name);
    }
    if (last_name) {
        free(last_name);
    }
    return -1;
}
