#include "app/page_play.h"
#include "app/run.h"
#include "app/toyidentity.h"

// The page's program: runs as long as the page is open.
int main() {
    kit::identify(toyidentity());
    openwindow();
    playpage();
}
