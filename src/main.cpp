#include "qel_app/app.hpp"
#include "quindle/app.hpp"

int main() {
    // The appearance is passed up front so the styles load dark from the start, never light first.
    qel_core::app::run(
        quindle::app_description(), [] { return quindle::app_root(); }, quindle::kAppearance);
    return 0;
}
