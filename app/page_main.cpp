#include "app/page_play.h"
#include "app/run.h"
#include "app/toyidentity.h"

// The page's program: its main returns, and the browser calls it from then on.
int main() {
    kit::identify(toyidentity());
    openwindow();
    playpage();
    return 0;
}
