#include <cstdio>

#include "qel_core/logging.hpp"

int main() {
    qel_core::init_logging();
    std::fputs("Quindle: the framework is being built; the GTK backend and the app shell are not "
               "there yet, so there is no window to show.\n",
               stderr);
    return 0;
}
