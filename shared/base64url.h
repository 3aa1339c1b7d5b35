#pragma once

#include <string>
#include <string_view>

// Bytes as letters, digits, '-' and '_', six bits a character and no padding, so that they can
// stand in an address as they are.
std::string tobase64url(std::string_view bytes);

// The bytes back; false where a character is none of the 64, the length leaves a lone
// character, or the last character's unused bits are not 0: no bytes give those.
bool frombase64url(std::string_view text, std::string& bytes);
