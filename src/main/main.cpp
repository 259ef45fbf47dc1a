/*
 * Passes the program arguments to app_main; returning from it ends the process with status 0.
 */
#include "src/main/app_main.h"

int main(int argc, char** argv) { orvek::app_main(argc, argv); }
