// SPDX-License-Identifier: MIT
// number_reference.h - the number a line of text stands for in the console
// programs, worked out digit by digit, independently of the programs' own
// conversion (strtol and a clamp), so a test can hold one against the other.
//
// Free of GoogleTest, so the fuzz targets use it too.
#pragma once

#include <climits>
#include <string>

namespace vesk_test {

// What atoi would make of text, saturated at the int range: leading white
// space, an optional sign, then the leading decimal digits (0 when there
// are none).
inline long reference_number(const std::string &text)
{
    size_t i = 0;
    while (i < text.size() &&
           (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 1LL << 40)
            value = 1LL << 40; // far beyond int, stays there
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<long>(value);
}

} // namespace vesk_test
