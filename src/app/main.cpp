// Program entry: hands the command line to the start-up routine.
#include <csignal>

#include "app/screens/main_window.h"

int main(int argc, char** argv) {
  // A file-size limit (ulimit -f) would otherwise kill the program with
  // SIGXFSZ in the middle of a table write, with no message; ignored, the
  // write fails with EFBIG and the table reports it and stops cleanly.
  std::signal(SIGXFSZ, SIG_IGN);
  return qv::runProgram(argc, argv);
}
