// SPDX-License-Identifier: MIT
// What the build makes of the design: the harness build/hello_sim as a
// program, and the symbols of the model object build/hello_model.o.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "hdl_texts.h"
#include "run_program.h"

using vesk_test::build_path;
using vesk_test::run_program;
using vesk_test::split_lines;

namespace {

TEST(HelloSim, GreetsOnceThenReportsTheFinishAtTheDesignsSecondLine)
{
    auto result = run_program(build_path("hello_sim"));
    ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n"
                               << result.err;
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, std::string(our_v_texts::kGreeting) + "\n" +
                              our_v_texts::kFinishReport + "\n");
    EXPECT_EQ(result.err, "");
}

// hello_sim built on a design without $finish: the model is idle after the
// greeting, and the harness says so and fails instead of waiting.
TEST(HelloSim, ADesignThatNeverFinishesEndsWithStatusOne)
{
    auto result = run_program(VESK_TEST_DIR "/hdl_idle_sim");
    ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n"
                               << result.err;
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, std::string(our_v_texts::kGreeting) + "\n");
    EXPECT_EQ(result.err,
              "hello_sim: the model is idle but never called $finish\n");
}

// nm's lines "[address] TYPE name" as type and name.
struct Symbol {
    char type;
    std::string name;
};

static std::vector<Symbol>
model_symbols(const std::vector<std::string> &nm_args)
{
    std::vector<std::string> args = nm_args;
    args.push_back(build_path("hello_model.o"));
    auto result = run_program(VESK_NM, args);
    EXPECT_TRUE(result.exited) << result.err;
    EXPECT_EQ(result.status, 0) << result.err;

    std::vector<Symbol> symbols;
    for (const std::string &line : split_lines(result.out)) {
        // The address column is blank for undefined symbols; the type is the
        // single character after it, the name the rest.
        std::size_t type_at = line.find(' ', 0);
        while (type_at < line.size() && line[type_at] == ' ')
            type_at++;
        if (type_at + 2 > line.size())
            continue;
        symbols.push_back({line[type_at], line.substr(type_at + 2)});
    }
    return symbols;
}

TEST(HelloModelObject, DefinesTheModelsOperations)
{
    std::set<std::string> defined_code;
    for (const Symbol &s : model_symbols({"-C", "--defined-only"}))
        if (s.type == 'T' || s.type == 'W')
            defined_code.insert(s.name);

    const char *const operations[] = {
        "Vour::Vour(VerilatedContext*, char const*)",
        "Vour::Vour(char const*)",
        "Vour::~Vour()",
        "Vour::eval_step()",
        "Vour::final()",
        "Vour::eventsPending()",
        "Vour::nextTimeSlot()",
        "Vour::hierName() const",
        "Vour::modelName() const",
        "Vour::threads() const",
        "Vour::name() const",
        "Vour__Syms::Vour__Syms(VerilatedContext*, char const*, Vour*)",
        "Vour__Syms::~Vour__Syms()",
        "Vour___024root::Vour___024root(Vour__Syms*, char const*)",
        "Vour___024root___eval(Vour___024root*)",
        "Vour___024root___eval_initial__TOP(Vour___024root*)",
    };
    for (const char *op : operations)
        EXPECT_TRUE(defined_code.count(op))
            << op << " is not defined in hello_model.o";
}

TEST(HelloModelObject, HasNoMainAndIsOneTranslationUnit)
{
    std::vector<std::string> source_files;
    for (const Symbol &s : model_symbols({"-a"})) {
        EXPECT_NE(s.name, "main")
            << "hello_model.o has a symbol main of type " << s.type;
        if (s.type == 'a')
            source_files.push_back(s.name);
    }
    // One compilation leaves one source-file symbol; objects combined from
    // several units would carry one each.
    ASSERT_EQ(source_files.size(), 1u);
    EXPECT_EQ(source_files[0], "hello_model.cpp");
}

} // namespace
