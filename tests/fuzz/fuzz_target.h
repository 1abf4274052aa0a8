// SPDX-License-Identifier: MIT
// fuzz_target.h - what every fuzz target here shares: the libFuzzer entry
// point, a check that stops the run on a wrong result, and standard streams
// swapped for memory streams while the code under test runs.
//
// Each target is built twice: with clang's -fsanitize=fuzzer (VESK_FUZZ=ON),
// where libFuzzer supplies main and drives the inputs, and in the normal
// build linked with standalone_driver.cpp, which replays the seed corpus and
// a fixed-seed run of generated inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fuzz {

// A wrong result is a failure like a crash: say what went wrong and abort,
// so that libFuzzer (or the driver) keeps the input that caused it.
[[noreturn]] inline void fail(const char *file, int line, const char *what,
                              const std::string &detail)
{
    // Straight to descriptor 2: stderr may be a memory stream just now.
    dprintf(2, "FUZZ CHECK FAILED %s:%d: %s\n", file, line, what);
    if (!detail.empty())
        dprintf(2, "  %s\n", detail.c_str());
    std::abort();
}

#define FUZZ_CHECK(cond, detail)                                               \
    do {                                                                       \
        if (!(cond))                                                           \
            ::fuzz::fail(__FILE__, __LINE__, #cond, (detail));                 \
    } while (0)

// While alive, stdin reads the given bytes and stdout and stderr are
// collected in memory; finish() puts the process streams back and keeps
// what was written.
class Streams {
  public:
    explicit Streams(const uint8_t *data, size_t size)
    {
        saved_in_ = stdin;
        saved_out_ = stdout;
        saved_err_ = stderr;
        // An empty memory stream is not allowed everywhere; /dev/null reads
        // as immediate end of input.
        input_ = size > 0 ? fmemopen(const_cast<uint8_t *>(data), size, "r")
                          : std::fopen("/dev/null", "r");
        out_ = open_memstream(&out_buf_, &out_len_);
        err_ = open_memstream(&err_buf_, &err_len_);
        if (input_ == nullptr || out_ == nullptr || err_ == nullptr) {
            std::fprintf(stderr, "fuzz: cannot open memory streams\n");
            std::abort();
        }
        stdin = input_;
        stdout = out_;
        stderr = err_;
    }
    ~Streams()
    {
        finish();
    }
    Streams(const Streams &) = delete;
    Streams &operator=(const Streams &) = delete;

    void finish()
    {
        if (done_)
            return;
        done_ = true;
        stdin = saved_in_;
        stdout = saved_out_;
        stderr = saved_err_;
        std::fclose(input_);
        std::fclose(out_);
        std::fclose(err_);
        out_text_.assign(out_buf_, out_len_);
        err_text_.assign(err_buf_, err_len_);
        std::free(out_buf_);
        std::free(err_buf_);
    }
    const std::string &out() const
    {
        return out_text_;
    }
    const std::string &err() const
    {
        return err_text_;
    }

  private:
    FILE *saved_in_ = nullptr, *saved_out_ = nullptr, *saved_err_ = nullptr;
    FILE *input_ = nullptr, *out_ = nullptr, *err_ = nullptr;
    char *out_buf_ = nullptr, *err_buf_ = nullptr;
    size_t out_len_ = 0, err_len_ = 0;
    bool done_ = false;
    std::string out_text_, err_text_;
};

// True when every line of err is an error report of diag.h made in file
// ("[ERROR] (<file>:<line>: errno: ...) ..."), each ending in a line feed.
inline bool only_reports_of(const std::string &err, const std::string &file)
{
    const std::string head = "[ERROR] (" + file + ":";
    size_t start = 0;
    while (start < err.size()) {
        size_t end = err.find('\n', start);
        if (end == std::string::npos)
            return false;
        if (err.compare(start, head.size(), head) != 0)
            return false;
        if (err.find(": errno: ", start) > end)
            return false;
        start = end + 1;
    }
    return true;
}

// Reads bytes off the front of an input, giving zeros once it runs out.
class Bytes {
  public:
    Bytes(const uint8_t *data, size_t size) : data_(data), size_(size)
    {
    }
    bool empty() const
    {
        return pos_ >= size_;
    }
    uint8_t byte()
    {
        return pos_ < size_ ? data_[pos_++] : 0;
    }
    template <typename T> T value()
    {
        T v{};
        unsigned char *p = reinterpret_cast<unsigned char *>(&v);
        for (size_t i = 0; i < sizeof v; ++i)
            p[i] = byte();
        return v;
    }

  private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace fuzz
