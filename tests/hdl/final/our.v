// SPDX-License-Identifier: MIT
// A design with a final block: hello_sim built on it must run the block
// after the $finish, as the harness promises.
module our;
  initial begin
    $display("Hello World");
    $finish;
  end
  final $display("final block ran");
endmodule
