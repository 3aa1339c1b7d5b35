#include "app/toyidentity.h"
#include "app/page_play.h"
#include "app/run.h"

// The page's program: runs as long as the page is open.
int main() {
    kit::identify(toyidentity());
    openwindow();
    playpage();
}
