// SPDX-License-Identifier: MIT
/*
 * eyes_fgets - asks for a person's names, age, eye colour and hourly income,
 * checks each answer and prints the record.
 *
 * Technique: every answer is read as a whole line with fgets and converted
 * afterwards (atoi-style for the numbers, atof for the income).  A line read
 * never leaves half an answer behind for the next question, as long as it
 * fits the buffer, and text that is not a number becomes 0 instead of a
 * failed read.  The names keep the newline that fgets stores.
 */
#include <stdio.h>
#include <stdlib.h>

#include "console_input.h"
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
 * Asks the five questions, each answer read as a whole line with fgets, and
 * prints the record.  A failed read is reported ("Failed to read first
 * name.", "Failed to read last name.", "Failed to read age.", "Failed to
 * read eyes.", "Failed to read income.") and an eye colour outside 1 to 5
 * refused ("Do it right, that's not an option."); main then returns -1.
 */
int main(int argc, char *argv[])
{
    Person you = {};
    int i = 0;
    char *in = NULL;
    int eyes = -1;
    char temp_age[100] = "";
    char temp_eyes[100] = "";
    char temp_income[100] = "";

    (void)argc;
    (void)argv;

    printf("What's your First Name? ");
    in = fgets(you.first_name, 99, stdin);
    clear_errno_unless_read_error();
    DIAG_CHECK(in != NULL, "Failed to read first name.");

    printf("What's your Last Name? ");
    in = fgets(you.last_name, 99, stdin);
    clear_errno_unless_read_error();
    DIAG_CHECK(in != NULL, "Failed to read last name.");

    printf("How old are you? ");
    in = fgets(temp_age, 99, stdin);
    clear_errno_unless_read_error();
    DIAG_CHECK(in != NULL, "Failed to read age.");
    you.age = atoi_saturating(temp_age);

    puts("What color are your eyes:");
    for (i = 0; i <= (int)OTHER_EYES; i++) {
        printf("%d %s\n", i + 1, EYE_COLOR_NAMES[i]);
    }

    printf("> ");
    in = fgets(temp_eyes, 99, stdin);
    clear_errno_unless_read_error();
    DIAG_CHECK(in != NULL, "Failed to read eyes.");
    eyes = atoi_saturating(temp_eyes);

    /* Unsigned arithmetic: 0 and negative numbers wrap to large values, so
     * one comparison rejects everything outside 1 to 5. */
    you.eyes = (EyeColor)((unsigned int)eyes - 1u);
    DIAG_CHECK(you.eyes <= OTHER_EYES, "Do it right, that's not an option.");

    printf("How much do you make an hour? ");
    in = fgets(temp_income, 99, stdin);
    clear_errno_unless_read_error();
    DIAG_CHECK(in != NULL, "Failed to read income.");
    you.income = atof(temp_income);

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
