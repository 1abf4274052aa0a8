// SPDX-License-Identifier: MIT
// standalone_driver.cpp - runs a fuzz target without libFuzzer, for the
// normal (gcc) build and the test suite.
//
//   fuzz_NAME_replay [--runs N] [--seed S] [--max-len L] CORPUS_DIR...
//
// First every file of each corpus directory is fed to the target once, in
// name order; then N inputs (default 2000) are generated from a fixed seed:
// each is either random bytes or a corpus entry changed by a few mutations
// (bit flips, byte changes, insertions of bytes the readers care about,
// deletions, repeated or spliced stretches).  The same seed gives the same
// inputs on every run, so a failure found here is found again.
//
// A target signals a wrong result by aborting.  The input that was running
// is then written to fuzz-failure-<pid>.bin in the current directory, and
// the process dies of the signal, which the test reports as a failure.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz_target.h"

namespace {

// The input being run, kept where the signal handler can reach it.
const uint8_t *g_current = nullptr;
size_t g_current_size = 0;

void save_current_input(int sig)
{
    char name[64];
    snprintf(name, sizeof name, "fuzz-failure-%d.bin", (int)getpid());
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        if (g_current_size > 0 && write(fd, g_current, g_current_size) < 0) {
            // Nothing more can be done inside a signal handler.
        }
        close(fd);
        const char msg[] = "fuzz driver: the failing input is in ";
        (void)!write(2, msg, sizeof msg - 1);
        (void)!write(2, name, strlen(name));
        (void)!write(2, "\n", 1);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

void run_one(const std::vector<uint8_t> &input)
{
    g_current = input.data();
    g_current_size = input.size();
    LLVMFuzzerTestOneInput(input.data(), input.size());
    g_current = nullptr;
    g_current_size = 0;
}

// Bytes that steer the readers and formatters: line ends, conversions and
// type letters, digits and signs, the menu range, NUL and high bytes.
const char kInteresting[] = "\n\n\n%%dcfs0123456789-+ .eE\t\x01\x05\xff";

std::vector<uint8_t> mutate(std::mt19937_64 &rng,
                            const std::vector<std::vector<uint8_t>> &corpus,
                            size_t max_len)
{
    auto below = [&](size_t n) {
        return n == 0 ? 0 : static_cast<size_t>(rng() % n);
    };
    std::vector<uint8_t> input;
    if (corpus.empty() || below(8) == 0) {
        input.resize(below(std::min<size_t>(max_len, 256) + 1));
        for (uint8_t &b : input)
            b = below(3) == 0 ? kInteresting[below(sizeof kInteresting - 1)]
                              : static_cast<uint8_t>(rng());
        return input;
    }
    input = corpus[below(corpus.size())];
    size_t steps = 1 + below(6);
    for (size_t s = 0; s < steps; ++s) {
        switch (below(7)) {
        case 0: // flip one bit
            if (!input.empty())
                input[below(input.size())] ^=
                    static_cast<uint8_t>(1u << below(8));
            break;
        case 1: // any byte
            if (!input.empty())
                input[below(input.size())] = static_cast<uint8_t>(rng());
            break;
        case 2: // an interesting byte, inserted
            input.insert(input.begin() +
                             static_cast<long>(below(input.size() + 1)),
                         static_cast<uint8_t>(
                             kInteresting[below(sizeof kInteresting - 1)]));
            break;
        case 3: { // erase a stretch
            if (input.empty())
                break;
            size_t at = below(input.size());
            size_t n = 1 + below(std::min<size_t>(16, input.size() - at));
            input.erase(input.begin() + static_cast<long>(at),
                        input.begin() + static_cast<long>(at + n));
            break;
        }
        case 4: { // repeat a stretch (long lines, long operation runs)
            if (input.empty())
                break;
            size_t at = below(input.size());
            size_t n = 1 + below(std::min<size_t>(32, input.size() - at));
            std::vector<uint8_t> piece(input.begin() + static_cast<long>(at),
                                       input.begin() +
                                           static_cast<long>(at + n));
            size_t times = 1 + below(40);
            for (size_t t = 0; t < times && input.size() < max_len; ++t)
                input.insert(input.begin() + static_cast<long>(at),
                             piece.begin(), piece.end());
            break;
        }
        case 5: { // splice in part of another entry
            const std::vector<uint8_t> &other = corpus[below(corpus.size())];
            if (other.empty())
                break;
            size_t from = below(other.size());
            input.insert(input.begin() +
                             static_cast<long>(below(input.size() + 1)),
                         other.begin() + static_cast<long>(from), other.end());
            break;
        }
        default: // cut the end off (inputs that stop half-way)
            input.resize(below(input.size() + 1));
            break;
        }
    }
    if (input.size() > max_len)
        input.resize(max_len);
    return input;
}

} // namespace

int main(int argc, char **argv)
{
    long runs = 2000;
    unsigned long long seed = 1;
    size_t max_len = 4096;
    std::vector<std::string> dirs;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--runs" || arg == "--seed" || arg == "--max-len") &&
            i + 1 < argc) {
            const char *value = argv[++i];
            if (arg == "--runs")
                runs = std::strtol(value, nullptr, 10);
            if (arg == "--seed")
                seed = std::strtoull(value, nullptr, 10);
            if (arg == "--max-len")
                max_len = std::strtoul(value, nullptr, 10);
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(
                stderr,
                "usage: %s [--runs N] [--seed S] [--max-len L] CORPUS_DIR...\n",
                argv[0]);
            return 2;
        } else {
            dirs.push_back(arg);
        }
    }

    std::vector<std::vector<uint8_t>> corpus;
    for (const std::string &dir : dirs) {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (const auto &entry : std::filesystem::directory_iterator(dir, ec))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        if (ec) {
            std::fprintf(stderr, "%s: cannot read corpus directory %s: %s\n",
                         argv[0], dir.c_str(), ec.message().c_str());
            return 2;
        }
        std::sort(files.begin(), files.end());
        for (const auto &file : files) {
            std::ifstream in(file, std::ios::binary);
            corpus.emplace_back(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
        }
    }

    signal(SIGABRT, save_current_input);
    signal(SIGSEGV, save_current_input);
    signal(SIGBUS, save_current_input);
    signal(SIGFPE, save_current_input);

    for (const auto &input : corpus)
        run_one(input);
    std::mt19937_64 rng(seed);
    for (long r = 0; r < runs; ++r)
        run_one(mutate(rng, corpus, max_len));

    std::printf(
        "%s: %zu corpus inputs and %ld generated inputs (seed %llu) passed\n",
        argv[0], corpus.size(), runs, seed);
    return 0;
}
