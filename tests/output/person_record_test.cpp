// SPDX-License-Identifier: MIT
// Person_create and Person_print in-process: the program's source is built
// into this test with its main renamed, so its file-local functions can be
// called directly.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "capture.h"
#include "output_texts.h"

#define main person_records_main
#include "../../programs/person_records.cpp"
#undef main

TEST(PersonCreate, DropsTheLastCharacterForTheTerminator)
{
    // Exactly 20 characters and no zero among them.
    const char full[PERSON_NAME_SIZE] = {'A', 'B', 'C', 'D', 'E', 'F', 'G',
                                         'H', 'I', 'J', 'K', 'L', 'M', 'N',
                                         'O', 'P', 'Q', 'R', 'S', 'T'};
    Person who = Person_create(full, PERSON_NAME_SIZE, 1, 2, 3);
    EXPECT_STREQ(who.name, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(who.age, 1);
    EXPECT_EQ(who.height, 2);
    EXPECT_EQ(who.weight, 3);

    EXPECT_STREQ(Person_create("Hello", 5, 0, 0, 0).name, "Hell");
    EXPECT_STREQ(Person_create("Hello", 1, 0, 0, 0).name, "");
}

TEST(PersonCreate, ClampsTheLengthToTheField)
{
    const std::string long_name(40, 'x');
    EXPECT_STREQ(Person_create(long_name.c_str(), 40, 0, 0, 0).name,
                 std::string(19, 'x').c_str());

    // Below 1 nothing is read: the source is the end of a heap block, so a
    // read from it shows under the address sanitizer.
    std::unique_ptr<char[]> block(new char[8]());
    const char *end = block.get() + 8;
    // The lengths are read at run time, so the compiler cannot fold such a
    // read away.
    const volatile int short_lengths[] = {0, -7, INT_MIN};
    for (int length : short_lengths) {
        EXPECT_STREQ(Person_create(end, length, 0, 0, 0).name, "") << length;
    }
    EXPECT_STREQ(Person_create(nullptr, 20, 0, 0, 0).name, "");
}

TEST(PersonCreate, CopiesPastAZeroInTheSource)
{
    // The copy counts characters; the name ends at the first zero anyway,
    // and the rest of the field holds what followed it.
    const char source[] = {'A', 'l', '\0', 'x', 'y', 'z'};
    Person who = Person_create(source, 6, 0, 0, 0);
    EXPECT_STREQ(who.name, "Al");
    EXPECT_EQ(std::memcmp(who.name, "Al\0xy\0", 6), 0);
}

TEST(PersonPrint, PrintsFourLines)
{
    Person who = Person_create("Mia Ostrov\0\0\0\0\0\0\0\0\0", PERSON_NAME_SIZE,
                               -1, 0, 2147483647);
    auto [out, err] = vesk_test::capture_output([&] { Person_print(who); });
    EXPECT_EQ(out,
              person_records_texts::record("Mia Ostrov", -1, 0, 2147483647));
    EXPECT_EQ(err, "");
}
