// SPDX-License-Identifier: MIT
// text_table.h - filling in the formats of the tables of expected texts
// (tests/*/NAME_texts.h), which hold the texts as the reading material
// states them.
#pragma once

#include <initializer_list>
#include <string>

namespace vesk_test {

// A format of the table with its conversions (%d, %s, %c, %f) replaced, in
// order, by the texts the code under test prints for them.
inline std::string filled(const char *format,
                          std::initializer_list<std::string> values)
{
    std::string text;
    auto value = values.begin();
    for (const char *c = format; *c != '\0'; c++) {
        if (c[0] == '%' &&
            (c[1] == 'd' || c[1] == 's' || c[1] == 'c' || c[1] == 'f') &&
            value != values.end()) {
            text += *value++;
            c++;
        } else {
            text += *c;
        }
    }
    return text;
}

} // namespace vesk_test
