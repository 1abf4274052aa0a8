// SPDX-License-Identifier: MIT
/*
 * greetings - one printf call that writes several lines: the newlines are
 * part of the format, and the single conversion takes the one number.
 */
#include <stdio.h>

#include "exit_check.h"

int main(void)
{
    int distance = 100;

    printf("You are %d mes away.\nGood morning!\nGood afternoon!\nGood night!\n"
           "Good evening!\nIt's time for dinner!\n",
           distance);
    return output_status(0, 1);
}
