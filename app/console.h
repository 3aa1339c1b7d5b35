#pragma once

// Started on its own, as a double click in Explorer starts it, the toy is the only program in
// a console window Windows opened just for it: that console lets go, so that only the toy's
// window shows and closing the console cannot end the toy. From a command prompt the console
// is the prompt's and stays, with the toy's messages in it. Elsewhere this does nothing.
void letconsolego();
