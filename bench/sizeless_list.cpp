// SPDX-License-Identifier: MIT
/*
 * sizeless_list.cpp - the peer of List_split, on the std::list that keeps
 * no size (see sizeless_list.h).  Compiled with _GLIBCXX_USE_CXX11_ABI=0.
 */
#include "sizeless_list.h"

#include <iterator>
#include <list>

struct SizelessList {
    std::list<char *> values;
};

SizelessList *SizelessList_create(char *const *values, int n)
{
    return new SizelessList{std::list<char *>(values, values + n)};
}

void SizelessList_destroy(SizelessList *list)
{
    delete list;
}

char *SizelessList_split_rejoin(SizelessList *list, int front)
{
    std::list<char *> &all = list->values;
    std::list<char *> first_half;
    auto mid = std::next(all.begin(), front);
    first_half.splice(first_half.end(), all, all.begin(), mid);
    char *last = first_half.back();
    all.splice(all.begin(), first_half);
    return last;
}
