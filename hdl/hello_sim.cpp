// SPDX-License-Identifier: MIT
/*
 * hello_sim - drives the Verilated model of the design `our`.
 *
 * Verilator turns hdl/our.v into the C++ class Vour; this harness is the
 * smallest program that runs such a model: it creates a simulation context,
 * builds the model on it, evaluates until the design calls $finish, runs the
 * design's final blocks and exits.  The design prints "Hello World" from its
 * initial block and finishes at once, so one evaluation does it all; the
 * runtime itself prints the "$finish" line.
 *
 * A design with delays would need the clock advanced between evaluations
 * (nextTimeSlot); one that can make no further progress without finishing is
 * reported and ends with status 1 instead of looping forever.
 */
#include <cstdio>
#include <exception>
#include <memory>

#include "Vour.h"
#include "exit_check.h"
#include "verilated.h"

static int simulate(void)
{
    const std::unique_ptr<VerilatedContext> context{new VerilatedContext};
    // Declared after the context, so it is destroyed before it.
    const std::unique_ptr<Vour> model{new Vour{context.get(), "TOP"}};

    while (!context->gotFinish()) {
        model->eval();
        if (context->gotFinish()) {
            break;
        }
        if (!model->eventsPending()) {
            std::fprintf(
                stderr,
                "hello_sim: the model is idle but never called $finish\n");
            return 1;
        }
        context->time(model->nextTimeSlot());
    }
    model->final();
    return 0;
}

int main(void)
{
    try {
        // The greeting and the runtime's $finish line are buffered output:
        // a status of 0 also says that they were written.
        return output_status(simulate(), 1);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "hello_sim: %s\n", e.what());
        return 1;
    }
}
