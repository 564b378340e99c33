// Program entry: hands the command line to the start-up routine.
#include "app/screens/main_window.h"

int main(int argc, char** argv) { return qv::runProgram(argc, argv); }
