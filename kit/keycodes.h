#pragma once

// The codes getch gives for the keys a program is likely to ask for, as on a PC: an ordinary
// key by its character code, a special key by the code that follows its 0.

// Character codes of ordinary keys.
constexpr int keyenter = 13;
constexpr int keyescape = 27;
constexpr int keyspace = 32;
// Codes of special keys, each after a 0.
constexpr int keyhome = 71;
constexpr int keyup = 72;
constexpr int keypageup = 73;
constexpr int keyleft = 75;
constexpr int keyright = 77;
constexpr int keyend = 79;
constexpr int keydown = 80;
constexpr int keypagedown = 81;
constexpr int keyinsert = 82;
constexpr int keydelete = 83;
