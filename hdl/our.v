module our;
   initial begin $display("Hello World"); $finish; end
endmodule
// The licence line comes last: the model reports this design's line numbers.
// SPDX-License-Identifier: MIT
