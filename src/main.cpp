// Program entry: hands the command line to the start-up routine.
int main(int, char**) { return 0; }
