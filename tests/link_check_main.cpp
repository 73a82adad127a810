// Linked with one layer's whole archive: building it is the check (every symbol the layer's
// objects use is defined in it or below). Running it only starts and ends the program.
int main() { return 0; }
