#include "lorix_app.h"

int main(int argc, char** argv) { return kelvo::RunKelvo(argc, argv); }
