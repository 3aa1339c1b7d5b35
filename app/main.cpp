#include "app/identity.h"
#include "app/run.h"
#include "app/scene.h"

// Runs until the window is closed; the kit then ends the process.
int main() {
    kit::identify(toyidentity());
    openwindow();
    Circles circles = startscene();
    run(circles, nullptr, endless, nullptr);
}
