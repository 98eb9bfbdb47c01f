// The console checker's entry: start the console program, run, turn the end
// of the run into an exit status.
#include "run/run.h"

int main(int argc, char** argv) {
    start_console_program();
    return close_standard_output(checker_main(argc, argv));
}
