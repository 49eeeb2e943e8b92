// The demo's executable: everything happens in the application shell.
#include "app/MainLoop.h"

int main() { return AppMain(); }
