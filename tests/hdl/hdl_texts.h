// SPDX-License-Identifier: MIT
// hdl_texts.h - the lines the checks of the our.v exercise expect, in one
// table (namespace NAME_texts for the exercise NAME, a dot in the name
// written as an underscore).  The checks take their expected texts from
// here, and tests/practise/texts_run checks that each stands, word for
// word, in the reading material the exercise's README sends the learner to
// (or in its starting file).
#pragma once

namespace our_v_texts {

// The design's greeting, then the report of its $finish, which names the
// design's own file and line.
inline constexpr char kGreeting[] = "Hello World";
inline constexpr char kFinishReport[] = "- our.v:2: Verilog $finish";

} // namespace our_v_texts
