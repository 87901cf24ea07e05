#include <cstdio>

#include "qel_core/logging.hpp"

int main() {
    qel_core::init_logging();
    std::fputs("Quindle: the framework's foundation is in place, but the app shell is not built yet, "
               "so there is no window to show.\n",
               stderr);
    return 0;
}
