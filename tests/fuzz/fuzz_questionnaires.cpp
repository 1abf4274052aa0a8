// SPDX-License-Identifier: MIT
// fuzz_questionnaires - the three eye-colour questionnaires on arbitrary
// standard input.
//
// The first byte picks the program (eyes_fscanf, eyes_fgets, eyes_scanf),
// the rest is its standard input; each program's main runs with its own
// source compiled in under another name.  A run either completes (status 0,
// nothing on standard error, the results block with a colour from the menu)
// or stops at a failed answer (status -1, only that program's reports on
// standard error, no results).
#include <string>

#include "fuzz_target.h"

int eyes_fscanf_main(int argc, char *argv[]);
int eyes_fgets_main(int argc, char *argv[]);
int eyes_scanf_main(int argc, char *argv[]);

namespace {

struct Program {
    const char *name;
    const char *source;
    int (*main)(int, char **);
};

const Program kPrograms[] = {
    {"eyes_fscanf", "programs/eyes_fscanf.cpp", eyes_fscanf_main},
    {"eyes_fgets", "programs/eyes_fgets.cpp", eyes_fgets_main},
    {"eyes_scanf", "programs/eyes_scanf.cpp", eyes_scanf_main},
};

bool names_a_colour(const std::string &out)
{
    for (const char *colour : {"Blue", "Green", "Brown", "Black", "Other"})
        if (out.find(std::string("\nEyes: ") + colour + "\n") !=
            std::string::npos)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const Program &program = kPrograms[data[0] % 3];
    fuzz::Streams streams(data + 1, size - 1);
    std::string name = program.name;
    char *argv[] = {name.data(), nullptr};
    int rc = program.main(1, argv);
    streams.finish();
    const std::string &out = streams.out();
    const std::string &err = streams.err();
    FUZZ_CHECK(out.rfind("What's your First Name? ", 0) == 0, out);
    if (rc == 0) {
        FUZZ_CHECK(err.empty(), err);
        FUZZ_CHECK(out.find("----- RESULTS -----\n") != std::string::npos, out);
        FUZZ_CHECK(names_a_colour(out), out);
        size_t income = out.rfind("\nIncome: ");
        FUZZ_CHECK(income != std::string::npos && out.back() == '\n', out);
    } else {
        FUZZ_CHECK(rc == -1, program.name + (": status " + std::to_string(rc)));
        FUZZ_CHECK(out.find("RESULTS") == std::string::npos, out);
        FUZZ_CHECK(!err.empty() && fuzz::only_reports_of(err, program.source),
                   err);
    }
    return 0;
}
