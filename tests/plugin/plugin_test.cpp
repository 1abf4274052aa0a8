// SPDX-License-Identifier: MIT
// plugin_test.cpp - the text plug-in libtextfx and its loader check
// plugin_check: the whole run from a project-like directory, the failure
// paths with faulty stand-in plug-ins, the plug-in functions called
// in-process, and the plug-in's dynamic symbol table.
#include <dlfcn.h>
#include <elf.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "plugin_texts.h"
#include "run_program.h"

using namespace vesk_test;
namespace fs = std::filesystem;

namespace {

const std::string kReport = "suites/plugin_check\\.cpp";

// An error report of plugin_check with any errno text.
std::string any_errno_report(const std::string &message_pattern)
{
    return "\\[ERROR\\] \\(" + kReport + ":[0-9]+: errno: [^)\n]*\\) " +
           message_pattern + "\n";
}

// A scratch directory laid out like the project root: build/plugin_check
// (a link to the built program) and, when given, build/libtextfx.so.
struct ProjectDir {
    TempDir dir;
    ProjectDir()
    {
        fs::create_directory(fs::path(dir.path()) / "build");
        fs::create_symlink(build_path("plugin_check"),
                           fs::path(dir.path()) / "build/plugin_check");
    }
    fs::path plugin() const
    {
        return fs::path(dir.path()) / "build/libtextfx.so";
    }
    void link_plugin(const std::string &module) const
    {
        fs::create_symlink(module, plugin());
    }
    ProgramResult run() const
    {
        RunOptions options;
        options.cwd = dir.path();
        return run_program("./build/plugin_check", options);
    }
    // The run with standard output closed (">&-").
    ProgramResult run_without_output() const
    {
        RunOptions options;
        options.cwd = dir.path();
        options.args = {"-c", "exec ./build/plugin_check >&-"};
        return run_program("/bin/sh", options);
    }
};

namespace pc = plugin_check_texts;

std::string running_lines()
{
    return std::string(pc::kBanner) + "\n" +
           filled(pc::kRunning, {"./build/plugin_check"}) + "\n";
}

// The verdict and count line of a run of the single suite case.
std::string verdict_lines(const char *failure)
{
    return (failure ? filled(pc::kFailed, {failure})
                    : std::string(pc::kPassed)) +
           "\n" + filled(pc::kCountLine, {"1"}) + "\n";
}

// The plug-in's lines for the steps that ran: print_a_message with its
// data, then uppercase and lowercase with theirs.
std::string step_lines(int steps)
{
    const std::string lines[] = {
        filled(textfx_texts::kPrintMessage, {pc::kPrintData}) + "\n",
        "HELLO, TESRIN\n", "hello, tesrin\n"};
    std::string text;
    for (int i = 0; i < steps; i++)
        text += lines[i];
    return text;
}

} // namespace

TEST(PluginCheck, RunFromRootPrintsTheSevenLines)
{
    ProjectDir root;
    root.link_plugin(build_path("libtextfx.so"));
    ProgramResult result = root.run();
    ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n"
                               << result.err;
    EXPECT_EQ(result.out,
              running_lines() + step_lines(3) + verdict_lines(nullptr));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

// Each row puts one kind of plug-in (or none) at build/libtextfx.so.
struct FailureCase {
    const char *name;
    std::string module; // a module to link in; empty: none
    std::string
        file_text;   // otherwise, when not empty: a plain file with this text
    std::string out; // standard output after the RUNNING lines
    std::string err_pattern;    // the whole of standard error
    bool output_closed = false; // run with standard output closed
};

TEST(PluginCheck, FailureTable)
{
    const std::string fixtures = PLUGIN_FIXTURE_DIR;
    const std::string open_failed =
        error_report_pattern(kReport, "None", pc::kOpenFailed);
    const std::vector<FailureCase> cases = {
        {"no plug-in", "", "", verdict_lines(pc::kOpenFailed), open_failed},
        // Writing the banner to the closed stream leaves EBADF; the report
        // shows the errno of the open, not that one.
        {"no plug-in, standard output closed", "", "", "", open_failed, true},
        {"not a shared object", "", "just text\n",
         verdict_lines(pc::kOpenFailed), open_failed},
        {"fail_on_purpose returns 0",
         fixtures + "/fixture_fail_returns_zero.so", "",
         step_lines(3) + verdict_lines(pc::kFailShouldFail),
         any_errno_report(regex_escape(filled(
             pc::kWrongStatus, {"fail_on_purpose", "0", pc::kFailData}))) +
             error_report_pattern(kReport, "None", pc::kFailShouldFail)},
        {"no lowercase", fixtures + "/fixture_without_lowercase.so", "",
         step_lines(2) + verdict_lines(pc::kLowercaseFailed),
         // The last conversion is the loader's message.
         any_errno_report(
             regex_escape(filled(pc::kNotFound,
                                 {"lowercase", "build/libtextfx.so", ""})) +
             "[^\n]*undefined symbol: lowercase") +
             error_report_pattern(kReport, "None", pc::kLowercaseFailed)},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir root;
        if (!c.module.empty()) {
            root.link_plugin(c.module);
        } else if (!c.file_text.empty()) {
            std::ofstream(root.plugin()) << c.file_text;
        }
        ProgramResult result =
            c.output_closed ? root.run_without_output() : root.run();
        ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n"
                                   << result.err;
        EXPECT_EQ(result.out, c.output_closed ? "" : running_lines() + c.out);
        EXPECT_TRUE(std::regex_match(result.err, std::regex(c.err_pattern)))
            << "stderr:\n"
            << result.err << "pattern:\n"
            << c.err_pattern;
        EXPECT_EQ(result.status, 1);
    }
}

namespace {

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Program header i of a 64-bit ELF object (a copy; set_program_header
// writes one back).
Elf64_Phdr program_header(const std::string &object, int i)
{
    Elf64_Ehdr header;
    Elf64_Phdr segment;
    std::memcpy(&header, object.data(), sizeof header);
    std::memcpy(&segment, &object[header.e_phoff + i * sizeof segment],
                sizeof segment);
    return segment;
}

void set_program_header(std::string &object, int i, const Elf64_Phdr &segment)
{
    Elf64_Ehdr header;
    std::memcpy(&header, object.data(), sizeof header);
    std::memcpy(&object[header.e_phoff + i * sizeof segment], &segment,
                sizeof segment);
}

int program_header_count(const std::string &object)
{
    Elf64_Ehdr header;
    std::memcpy(&header, object.data(), sizeof header);
    return header.e_phnum;
}

// The index of the first segment of the type that has these flags, or -1.
int find_segment(const std::string &object, Elf64_Word type,
                 Elf64_Word flags = 0)
{
    for (int i = 0; i < program_header_count(object); ++i) {
        Elf64_Phdr segment = program_header(object, i);
        if (segment.p_type == type && (segment.p_flags & flags) == flags)
            return i;
    }
    return -1;
}

// Where the last loadable segment of a 64-bit ELF object ends in the file.
size_t loadable_end(const std::string &object)
{
    size_t end = 0;
    for (int i = 0; i < program_header_count(object); ++i) {
        Elf64_Phdr segment = program_header(object, i);
        if (segment.p_type == PT_LOAD)
            end = std::max(end, segment.p_offset + segment.p_filesz);
    }
    return end;
}

// The object with program header i replaced by what edit makes of it.
std::string edited(std::string object, int i,
                   const std::function<void(Elf64_Phdr &)> &edit)
{
    Elf64_Phdr segment = program_header(object, i);
    edit(segment);
    set_program_header(object, i, segment);
    return object;
}

// The ELF header of a 32-bit x86 shared object, with one loadable segment
// that covers the file.
std::string elf32_object()
{
    Elf32_Ehdr header = {};
    Elf32_Phdr segment = {};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS32;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_machine = EM_386;
    header.e_version = EV_CURRENT;
    header.e_phoff = sizeof header;
    header.e_ehsize = sizeof header;
    header.e_phentsize = sizeof segment;
    header.e_phnum = 1;
    segment.p_type = PT_LOAD;
    segment.p_filesz = segment.p_memsz = sizeof header + sizeof segment;
    segment.p_align = 4096;
    return std::string(reinterpret_cast<const char *>(&header), sizeof header) +
           std::string(reinterpret_cast<const char *>(&segment),
                       sizeof segment);
}

} // namespace

// Files in the plug-in's place.  The loader trusts the file's headers: a
// plug-in cut short maps pages past the end of the file (SIGBUS), a FIFO
// blocks the open, a loadable segment with more file than memory bytes or a
// dynamic segment outside every loadable one crashes the loader.  Each of
// those is refused before dlopen; what the loader refuses by itself (another
// machine's object) it refuses.  Either way the run reports and ends as for a
// missing plug-in.  A zero-size segment past the end of the file (a separate
// .bss) is nothing to refuse, and the plug-in loads and passes.
TEST(PluginCheck, FileCheckTable)
{
    const std::string plugin = read_file(build_path("libtextfx.so"));
    const size_t segments_end = loadable_end(plugin);
    ASSERT_GT(segments_end, 5000u);
    const int data = find_segment(plugin, PT_LOAD, PF_W);
    const int dynamic = find_segment(plugin, PT_DYNAMIC);
    const int note = find_segment(plugin, PT_NOTE);
    ASSERT_GE(data, 0);
    ASSERT_GE(dynamic, 0);
    // The note becomes the last loadable segment: it must come after them.
    ASSERT_GT(note, data);

    std::string aarch64 = plugin;
    const Elf64_Half machine = EM_AARCH64;
    std::memcpy(&aarch64[offsetof(Elf64_Ehdr, e_machine)], &machine,
                sizeof machine);

    struct Case {
        std::string name;
        std::function<void(const fs::path &)> make;
        bool loads = false;
    };
    auto file = [](std::string bytes) {
        return [bytes](const fs::path &at) {
            std::ofstream(at, std::ios::binary) << bytes;
        };
    };
    std::vector<Case> cases = {
        {"a FIFO",
         [](const fs::path &at) {
             ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
         }},
        {"a directory",
         [](const fs::path &at) {
             fs::create_directory(at);
         }},
        {"an empty file", file("")},
        {"a 32-bit object", file(elf32_object())},
        {"an aarch64 object", file(aarch64)},
        {"a zero-size segment past the end of the file",
         file(edited(plugin, note,
                     [&](Elf64_Phdr &bss) {
                         // After the data segment, in address and in the
                         // table: the loader maps its segments in order.
                         bss = program_header(plugin, data);
                         bss.p_vaddr = bss.p_paddr =
                             (bss.p_vaddr + bss.p_memsz + 0xfff) & ~0xfffull;
                         bss.p_offset =
                             ((plugin.size() + 0xfff) & ~0xfffull) + 0x1000;
                         bss.p_filesz = 0;
                         bss.p_memsz = 0x1000;
                         bss.p_align = 0x1000;
                     })),
         true},
        {"a writable segment with more file than memory bytes",
         file(edited(plugin, data,
                     [&](Elf64_Phdr &load) {
                         // Still holding the dynamic segment, which is
                         // checked on its own.
                         Elf64_Phdr dyn = program_header(plugin, dynamic);
                         load.p_memsz =
                             dyn.p_vaddr + dyn.p_memsz - load.p_vaddr;
                         ASSERT_LT(load.p_memsz, load.p_filesz);
                     }))},
        {"a dynamic segment outside every loadable one",
         file(edited(
             plugin, dynamic,
             [](Elf64_Phdr &dyn) { dyn.p_vaddr = dyn.p_paddr = 0x100000; }))},
        {"a dynamic segment running past its loadable one",
         file(edited(plugin, dynamic,
                     [](Elf64_Phdr &dyn) { dyn.p_memsz = 0x10000; }))},
    };
    // Inside the ELF header, inside the first pages, one byte short.
    for (size_t size :
         {size_t{40}, size_t{1000}, size_t{5000}, segments_end - 1}) {
        cases.push_back(
            {"the plug-in cut to " + std::to_string(size) + " bytes",
             file(plugin.substr(0, size))});
    }
    const std::string open_failed =
        error_report_pattern(kReport, "None", pc::kOpenFailed);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir root;
        c.make(root.plugin());
        ProgramResult result = root.run();
        EXPECT_TRUE(result.exited) << "signal " << result.signal << "\n"
                                   << result.err;
        if (!result.exited)
            continue;
        if (c.loads) {
            EXPECT_EQ(result.out,
                      running_lines() + step_lines(3) + verdict_lines(nullptr));
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.status, 0);
            continue;
        }
        EXPECT_EQ(result.out, running_lines() + verdict_lines(pc::kOpenFailed));
        EXPECT_TRUE(std::regex_match(result.err, std::regex(open_failed)))
            << result.err;
        EXPECT_EQ(result.status, 1);
    }
}

// The built plug-in, opened in this process.
class TextfxFunctions : public ::testing::Test {
  protected:
    typedef int (*lib_function)(const char *data, int length);

    void SetUp() override
    {
        lib_ =
            dlopen(build_path("libtextfx.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib_, nullptr) << dlerror();
    }
    void TearDown() override
    {
        if (lib_ != nullptr) {
            EXPECT_EQ(dlclose(lib_), 0);
        }
    }
    lib_function function(const char *name)
    {
        void *symbol = dlsym(lib_, name);
        EXPECT_NE(symbol, nullptr) << dlerror();
        return reinterpret_cast<lib_function>(symbol);
    }
    // Calls fn and returns what it printed; its result goes to rc.
    std::string call(lib_function fn, const char *text, int length, int &rc)
    {
        std::pair<std::string, std::string> output =
            capture_output([&] { rc = fn(text, length); });
        EXPECT_EQ(output.second, "")
            << "the plug-in writes nothing to standard error";
        return output.first;
    }

  private:
    void *lib_ = nullptr;
};

TEST_F(TextfxFunctions, CaseMappingOverLengths)
{
    // Bytes after the terminator show whether a long length reads past it.
    static const char text[] = "hello, Tesrin\0XYZ";
    struct Row {
        int length;
        const char *upper;
        const char *lower;
    };
    const Row rows[] = {
        {13, "HELLO, TESRIN\n", "hello, tesrin\n"}, // the whole text
        {5, "HELLO\n", "hello\n"},                  // shorter than the text
        {8, "HELLO, T\n", "hello, t\n"},
        {1, "H\n", "h\n"},
        {0, "\n", "\n"},
        {-1, "\n", "\n"},
        {INT_MIN, "\n", "\n"},
        {14, "HELLO, TESRIN\n",
         "hello, tesrin\n"}, // longer: stops at the terminator
        {17, "HELLO, TESRIN\n", "hello, tesrin\n"},
        {INT_MAX, "HELLO, TESRIN\n", "hello, tesrin\n"},
    };
    lib_function upper = function("uppercase");
    lib_function lower = function("lowercase");
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    for (const Row &row : rows) {
        SCOPED_TRACE("length " + std::to_string(row.length));
        int rc = -7;
        EXPECT_EQ(call(upper, text, row.length, rc), row.upper);
        EXPECT_EQ(rc, 0);
        rc = -7;
        EXPECT_EQ(call(lower, text, row.length, rc), row.lower);
        EXPECT_EQ(rc, 0);
    }
}

TEST_F(TextfxFunctions, OnlyAsciiLettersChangeCase)
{
    // Every byte value but the terminator, in one text.
    std::string all;
    for (int byte = 1; byte < 256; byte++)
        all += static_cast<char>(byte);
    std::string upper_expected = all, lower_expected = all;
    for (char &c : upper_expected) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    for (char &c : lower_expected) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    int length = static_cast<int>(all.size());
    int rc = -7;
    EXPECT_EQ(call(function("uppercase"), all.c_str(), length, rc),
              upper_expected + "\n");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(call(function("lowercase"), all.c_str(), length, rc),
              lower_expected + "\n");
    EXPECT_EQ(rc, 0);
}

TEST_F(TextfxFunctions, PrintAMessageIgnoresTheLength)
{
    lib_function print = function("print_a_message");
    ASSERT_NE(print, nullptr);
    for (int length : {13, 0, -5, 1000}) {
        SCOPED_TRACE("length " + std::to_string(length));
        int rc = -7;
        EXPECT_EQ(call(print, "Hello, Tesrin", length, rc),
                  filled(textfx_texts::kPrintMessage, {"Hello, Tesrin"}) +
                      "\n");
        EXPECT_EQ(rc, 0);
    }
    // The text is an argument, never a format.
    int rc = -7;
    EXPECT_EQ(call(print, "100% %s %d", 10, rc),
              filled(textfx_texts::kPrintMessage, {"100% %s %d"}) + "\n");
    EXPECT_EQ(rc, 0);
}

TEST_F(TextfxFunctions, FailOnPurposeAlwaysReturnsOneAndWritesNothing)
{
    lib_function fail = function("fail_on_purpose");
    ASSERT_NE(fail, nullptr);
    struct Args {
        const char *text;
        int length;
    };
    for (Args args : {Args{"Hello", 5}, Args{"", 0}, Args{nullptr, -1},
                      Args{"x", INT_MAX}}) {
        int rc = -7;
        EXPECT_EQ(call(fail, args.text, args.length, rc), "");
        EXPECT_EQ(rc, 1);
    }
}

TEST_F(TextfxFunctions, NullTextFailsWithoutWriting)
{
    for (const char *name : {"print_a_message", "uppercase", "lowercase"}) {
        SCOPED_TRACE(name);
        int rc = -7;
        EXPECT_EQ(call(function(name), nullptr, 5, rc), "");
        EXPECT_EQ(rc, -1);
    }
}

namespace {

// Runs a binutils tool on the built plug-in and returns its standard output.
std::string inspect_plugin(const std::string &tool,
                           const std::vector<std::string> &args)
{
    std::vector<std::string> all = args;
    all.push_back(build_path("libtextfx.so"));
    ProgramResult result = run_program(tool, all);
    EXPECT_TRUE(result.exited) << tool << ": " << result.err;
    EXPECT_EQ(result.status, 0) << tool << ": " << result.err;
    return result.out;
}

} // namespace

TEST(TextfxModule, ExportsExactlyTheFourFunctions)
{
    // Lines of nm -D --defined-only: "<address> <type> <name>".
    std::istringstream lines(inspect_plugin(VESK_NM, {"-D", "--defined-only"}));
    std::set<std::string> names;
    std::string address, type, name;
    while (lines >> address >> type >> name) {
        EXPECT_EQ(type, "T")
            << name << " is not a function in the text section";
        names.insert(name);
    }
    EXPECT_EQ(names, (std::set<std::string>{"fail_on_purpose", "lowercase",
                                            "print_a_message", "uppercase"}));
}

TEST(TextfxModule, NeedsOnlyLibc)
{
    // NEEDED entries of the dynamic section, from objdump -p.
    std::istringstream lines(inspect_plugin(VESK_OBJDUMP, {"-p"}));
    std::string line;
    std::vector<std::string> needed;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string key, value;
        if (words >> key >> value && key == "NEEDED")
            needed.push_back(value);
    }
    ASSERT_NE(std::find(needed.begin(), needed.end(), "libc.so.6"),
              needed.end());
    for (const std::string &library : needed) {
        if (library == "libc.so.6")
            continue;
        // A sanitizer build links its runtimes into every module as well.
        EXPECT_TRUE(VESK_SANITIZED && (library.rfind("libasan.so", 0) == 0 ||
                                       library.rfind("libubsan.so", 0) == 0))
            << "needs " << library;
    }
}
