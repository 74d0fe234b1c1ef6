#include <csignal>

#include "lorix_app.h"

int main(int argc, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit is a failed write to report, not a death
    return kelvo::RunKelvo(argc, argv);
}
