#include "qel_app/app.hpp"
#include "quindle/app.hpp"

int main() {
    qel_core::app::run(quindle::app_description(), [] { return quindle::app_root(); });
    return 0;
}
