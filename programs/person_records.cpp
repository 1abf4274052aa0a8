// SPDX-License-Identifier: MIT
/*
 * person_records - a plain record passed and returned by value: two
 * records are built, printed, changed in place and printed again.  Nothing
 * is allocated and no pointer to a record is kept.
 */
#include <stdio.h>
#include <string.h>

#include "exit_check.h"

#define PERSON_NAME_SIZE 20

typedef struct Person {
    char name[PERSON_NAME_SIZE];
    int age;
    int height;
    int weight;
} Person;

/*
 * Builds a record from name_length characters of name (copied as they are,
 * without stopping at a zero), with the last of them replaced by the
 * terminator, so the name always ends inside the field.  A name_length
 * outside 1 to PERSON_NAME_SIZE is clamped into that range; a null name
 * gives an empty one.  The field is zero past the copied characters.  name
 * must hold at least name_length characters (after clamping); the last of
 * them is not read.
 */
static Person Person_create(const char *name, int name_length, int age,
                            int height, int weight)
{
    Person who;

    memset(&who, 0, sizeof(who));
    if (name_length < 1) {
        name_length = 1;
    } else if (name_length > PERSON_NAME_SIZE) {
        name_length = PERSON_NAME_SIZE;
    }
    /* The last character would be overwritten by the terminator at once,
     * so it is not read. */
    if (name != NULL) {
        memcpy(who.name, name, (size_t)(name_length - 1));
    }
    who.name[name_length - 1] = '\0';

    who.age = age;
    who.height = height;
    who.weight = weight;
    return who;
}

/* Prints the record on four lines; the field lines begin with a tab. */
static void Person_print(Person who)
{
    printf("Name: %s\n", who.name);
    printf("\tAge: %d\n", who.age);
    printf("\tHeight: %d\n", who.height);
    printf("\tWeight: %d\n", who.weight);
}

int main(void)
{
    /* Zero-filled to the full width the records copy from. */
    char name1[PERSON_NAME_SIZE] = "Ned Lorn";
    char name2[PERSON_NAME_SIZE] = "Hugo Marten";
    Person first = Person_create(name1, PERSON_NAME_SIZE, 32, 64, 140);
    Person second = Person_create(name2, PERSON_NAME_SIZE, 20, 72, 180);

    Person_print(first);
    Person_print(second);

    first.age += 20;
    first.height -= 2;
    first.weight += 40;
    Person_print(first);

    second.age += 20;
    second.weight += 20;
    Person_print(second);
    return output_status(0, 1);
}
