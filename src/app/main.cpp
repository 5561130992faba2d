// Stand-in until the command line is wired up.
int main() { return 0; }
