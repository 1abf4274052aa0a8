// SPDX-License-Identifier: MIT
// A design that greets and never calls $finish: hello_sim built on it must
// end with status 1 instead of waiting for ever.
module our;
  initial $display("Hello World");
endmodule
