#include "qel_app/app.hpp"
#include "quindle/app.hpp"

int main() {
    // The appearance is passed up front so the window's styles load once, already dark.
    qel_core::app::run(quindle::app_description(), [] { return quindle::app_root(); }, quindle::kAppearance);
    return 0;
}
