#include "app/scene.h"

#include <cstdlib>
#include <utility>

#include "physics/toint.h"

namespace {

template <std::size_t... I>
Circles fresh(std::index_sequence<I...>) {
    return {{(static_cast<void>(I), Circle(300, 300, 10))...}};
}

}  // namespace

Circles makecircles() {
    return fresh(std::make_index_sequence<size>());
}

// Placement uses the construction radius, 10, so every x lies in 10..789 whatever the final
// radius; rand is called twice a circle, position then radius, and never again.
void place(Circles& circles) {
    place(circles, [] { return std::rand(); });
}

void place(Circles& circles, const std::function<int()>& rand) {
    for (int i = 0; i < size; ++i) {
        Circle& c = circles[i];
        int q = rand();
        double r = c.getr();
        int m = toint(static_cast<double>(width) - (r + r));
        double x = r + static_cast<double>(q % m);
        double y = static_cast<double>(55 + 5 * i);
        c.setpos(Vector(x, y));
        c.setprevpos(c.getpos());
        c.setr(static_cast<double>(rand() % 45));
    }
}

Circles startscene() {
    Circles circles = makecircles();
    place(circles);
    return circles;
}

Circles startscene(Library library) {
    Circles circles = makecircles();
    LibraryRand rand(library);
    place(circles, [&rand] { return rand(); });
    return circles;
}
