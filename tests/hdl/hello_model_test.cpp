// SPDX-License-Identifier: MIT
// The Verilated model Vour driven in-process, linked like hello_sim: the
// model object build/hello_model.o plus the Verilator runtime.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

#include "Vour.h"
#include "capture.h"
#include "hdl_texts.h"
#include "verilated.h"

using vesk_test::capture_output;

namespace {

// The runtime remembers the thread's current context and the last context
// created in plain pointers that nothing clears when a context is destroyed.
// Every test starts and ends with neither set, as a fresh process does, so
// no test sees a context another test destroyed.
//
// The runtime also ends the process itself, with status 0, when a context
// sees a second $finish; a test cut short that way would pass unnoticed, so
// an exit during a test is turned into a failure.  The note goes to a copy
// of the original standard error: the test may have been capturing it.
bool test_running = false;
int original_stderr = -1;

void fail_exit_during_test(void)
{
    static const char note[] =
        "hdl_model_test: the process exited in the middle of a test\n";
    if (test_running) {
        if (write(original_stderr, note, sizeof note - 1) < 0) {
            // Nothing more can be done about a lost note; the status tells.
        }
        std::_Exit(1);
    }
}

class HelloModel : public testing::Test {
  protected:
    void SetUp() override
    {
        static const bool registered =
            (original_stderr = dup(STDERR_FILENO)) >= 0 &&
            std::atexit(fail_exit_during_test) == 0;
        ASSERT_TRUE(registered);
        Verilated::threadContextp(nullptr);
        test_running = true;
    }
    void TearDown() override
    {
        test_running = false;
        Verilated::threadContextp(nullptr);
    }
};

const std::string finish_message =
    std::string(our_v_texts::kFinishReport) + "\n";
const std::string greeting = std::string(our_v_texts::kGreeting) + "\n";

TEST_F(HelloModel, FirstEvaluationGreetsAndFinishesLaterOnesAreSilent)
{
    VerilatedContext context;
    Vour model{&context, "top"};
    EXPECT_FALSE(context.gotFinish());

    auto [out, err] = capture_output([&] { model.eval_step(); });
    EXPECT_EQ(out, greeting + finish_message);
    EXPECT_EQ(err, "");
    EXPECT_TRUE(context.gotFinish());
    EXPECT_FALSE(context.gotError());

    auto [out2, err2] = capture_output([&] { model.eval_step(); });
    EXPECT_EQ(out2, "");
    EXPECT_EQ(err2, "");
    EXPECT_TRUE(context.gotFinish());

    auto [out3, err3] = capture_output([&] { model.final(); });
    EXPECT_EQ(out3, "");
    EXPECT_EQ(err3, "");
}

TEST_F(HelloModel, EachModelGreetsOnceOnItsOwnContext)
{
    VerilatedContext first_context;
    VerilatedContext second_context;
    Vour first{&first_context, "first"};
    Vour second{&second_context, "second"};

    // The runtime records $finish on the thread's current context, so a
    // thread that drives models on several contexts selects each one first.
    auto step = [](VerilatedContext &context, Vour &model) {
        Verilated::threadContextp(&context);
        model.eval_step();
    };
    // Two steps of each, interleaved: one greeting per model.
    auto [out, err] = capture_output([&] {
        step(first_context, first);
        step(second_context, second);
        step(first_context, first);
        step(second_context, second);
    });
    EXPECT_EQ(out, greeting + finish_message + greeting + finish_message);
    EXPECT_EQ(err, "");
    EXPECT_TRUE(first_context.gotFinish());
    EXPECT_TRUE(second_context.gotFinish());
}

TEST_F(HelloModel, FinalBeforeAnyEvaluationPrintsNothing)
{
    VerilatedContext context;
    Vour model{&context, "top"};
    auto [out, err] = capture_output([&] { model.final(); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_FALSE(context.gotFinish());
}

TEST_F(HelloModel, DescribesItself)
{
    VerilatedContext context;
    Vour model{&context, "top.hello"};
    EXPECT_STREQ(model.modelName(), "Vour");
    EXPECT_EQ(model.threads(), 1u);
    EXPECT_STREQ(model.hierName(), "top.hello");
    EXPECT_STREQ(model.name(), "top.hello");
    EXPECT_EQ(model.contextp(), &context);
    EXPECT_FALSE(model.eventsPending());
}

// The design has no delays: asking for the next time slot is a fatal error
// of the runtime, which reports on standard output and aborts.
TEST_F(HelloModel, NextTimeSlotIsFatal)
{
    VerilatedContext context;
    Vour model{&context, "top"};
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            model.nextTimeSlot();
        },
        testing::KilledBySignal(SIGABRT),
        "Vour\\.cpp:[0-9]+: %Error: No delays in the "
        "design\nAborting\\.\\.\\.");
}

TEST_F(HelloModel, WithoutContextUsesTheThreadsCurrentContext)
{
    VerilatedContext chosen;
    VerilatedContext newer; // created last, and current until the next line
    Verilated::threadContextp(&chosen);

    Vour model{"current"};
    EXPECT_EQ(model.contextp(), &chosen);
    EXPECT_STREQ(model.hierName(), "current");

    auto [out, err] = capture_output([&] { model.eval_step(); });
    EXPECT_EQ(out, greeting + finish_message);
    EXPECT_TRUE(chosen.gotFinish());
    EXPECT_FALSE(newer.gotFinish());
}

TEST_F(HelloModel, WithoutContextOnAFreshThreadUsesTheLastContextCreated)
{
    VerilatedContext older;
    VerilatedContext last;
    const VerilatedContext *used = nullptr;
    std::string name;

    // A new thread has no current context of its own.
    std::thread worker{[&] {
        Vour model{"worker"};
        used = model.contextp();
        name = model.hierName();
    }};
    worker.join();
    EXPECT_EQ(used, &last);
    EXPECT_EQ(name, "worker");
}

TEST_F(HelloModel, WithoutAnyContextUsesTheDefaultContext)
{
    Vour model{"alone"};
    EXPECT_EQ(model.contextp(), Verilated::defaultContextp());
    EXPECT_STREQ(model.hierName(), "alone");
    // The default context became the thread's current one.
    EXPECT_EQ(Verilated::threadContextp(), Verilated::defaultContextp());
}

} // namespace
