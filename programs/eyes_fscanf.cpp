// SPDX-License-Identifier: MIT
/*
 * eyes_fscanf - asks for a person's names, age, eye colour and hourly
 * income, checks each answer and prints the record.
 *
 * Technique: the names are read as lines with fgets and lose their last
 * character, which is the newline of a line that fitted; the numbers are
 * read with fscanf on standard input, whose result tells whether a number
 * was there at all.  fscanf skips white space before a number, so the
 * newline an answer leaves behind does not disturb the next question, but
 * text that is not a number stays in the stream and fails the scan.
 */
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "exit_check.h"
#include "vesk/diag.h"

typedef enum EyeColor : unsigned int {
    BLUE_EYES,
    GREEN_EYES,
    BROWN_EYES,
    BLACK_EYES,
    OTHER_EYES
} EyeColor;

const char *const EYE_COLOR_NAMES[] = {"Blue", "Green", "Brown", "Black",
                                       "Other"};

typedef struct Person {
    int age;
    char first_name[100];
    char last_name[100];
    EyeColor eyes;
    double income;
} Person;

/*
 * A failed read is reported with errno only when standard input has a read
 * error.  Otherwise errno is cleared: at the end of input or after a wrong
 * answer it would show a value left by some earlier, unrelated call (a
 * prompt written to a closed standard output leaves EBADF; scanning a number
 * beyond the long range leaves ERANGE).
 */
static void clear_errno_unless_read_error(void)
{
    if (!ferror(stdin)) {
        errno = 0;
    }
}

/* A scanned number narrowed to int, saturated at INT_MIN / INT_MAX. */
static int int_saturating(long value)
{
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return (int)value;
}

int main(int argc, char *argv[])
{
    Person you = {};
    int i = 0;
    char *in = NULL;
    int eyes = -1;
    int rc = 0;
    size_t j = 0;
    /* Numbers are scanned as long and narrowed with saturation.  Scanned
     * straight into an int, a number beyond the int range is undefined and
     * in practice keeps its low 32 bits, so 4294967299 would choose menu
     * entry 3.  The C library scans a number beyond the long range as
     * LONG_MIN / LONG_MAX. */
    long number = 0;

    (void)argc;
    (void)argv;

    printf("What's your First Name? ");
    in = fgets(you.first_name, 99, stdin);
    clear_errno_unless_read_error();
    DIAG_CHECK(in != NULL, "Failed to read first name.");
    /* The last character is dropped, whatever it is: normally the newline,
     * but a line that filled the read has none and loses its 98th
     * character instead.  A line that starts with a NUL byte reads as
     * empty and has no last character to drop. */
    j = strlen(you.first_name);
    if (j > 0) {
        you.first_name[j - 1] = '\0';
    }

    printf("What's your Last Name? ");
    in = fgets(you.last_name, 99, stdin);
    clear_errno_unless_read_error();
    DIAG_CHECK(in != NULL, "Failed to read last name.");
    j = strlen(you.last_name);
    if (j > 0) {
        you.last_name[j - 1] = '\0';
    }

    printf("How old are you? ");
    rc = fscanf(stdin, "%ld", &number);
    clear_errno_unless_read_error();
    DIAG_CHECK(rc > 0, "You have to enter a number.");
    you.age = int_saturating(number);

    puts("What color are your eyes:");
    for (i = 0; i <= (int)OTHER_EYES; i++) {
        printf("%d %s\n", i + 1, EYE_COLOR_NAMES[i]);
    }

    printf("> ");
    rc = fscanf(stdin, "%ld", &number);
    clear_errno_unless_read_error();
    DIAG_CHECK(rc > 0, "You have to enter a number.");
    eyes = int_saturating(number);

    /* Unsigned arithmetic: 0 and negative numbers wrap to large values, so
     * one comparison rejects everything outside 1 to 5. */
    you.eyes = (EyeColor)((unsigned int)eyes - 1u);
    DIAG_CHECK(you.eyes <= OTHER_EYES, "Do it right, that's not an option.");

    printf("How much do you make an hour? ");
    rc = fscanf(stdin, "%lf", &you.income);
    clear_errno_unless_read_error();
    DIAG_CHECK(rc > 0, "Enter a floating point number.");

    puts("----- RESULTS -----");
    printf("First Name: %s", you.first_name);
    printf("Last Name: %s", you.last_name);
    printf("Age: %d\n", you.age);
    printf("Eyes: %s\n", EYE_COLOR_NAMES[you.eyes]);
    printf("Income: %f\n", you.income);

    return output_status(0, -1);
error:
    return -1;
}
