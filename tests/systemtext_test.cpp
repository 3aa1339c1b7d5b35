// Windows' error texts as the window and the recorder show them; run in the Windows unit tests.

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "shared/systemtext.h"

namespace {

// The window shows the system's sentence whole; the recorder puts it after a colon, without its
// full stop. Neither keeps the line break the system ends its texts with.
TEST(SystemText, SentenceForTheWindowClauseForTheRecorder) {
    for (DWORD code : {DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_FILE_NOT_FOUND},
                       DWORD{ERROR_CLASS_ALREADY_EXISTS}}) {
        std::string sentence = systemtext(code);
        std::string clause = systemclause(code);
        ASSERT_FALSE(clause.empty()) << code;
        EXPECT_EQ(sentence.find_first_of("\r\n"), std::string::npos) << code << ": " << sentence;
        EXPECT_EQ(sentence.back(), '.') << code << ": " << sentence;
        EXPECT_EQ(sentence.rfind(clause, 0), 0u) << code << ": " << sentence;
        EXPECT_NE(clause.back(), '.') << code << ": " << clause;
        EXPECT_NE(clause.back(), ' ') << code << ": " << clause;
    }
}

// A code the system has no text for still gets a line that names it.
TEST(SystemText, UnknownCodeNamesTheNumber) {
    EXPECT_EQ(systemtext(0x2000FFFFul), "Windows error 536936447.");
    EXPECT_EQ(systemclause(0x2000FFFFul), "Windows error 536936447");
}

}  // namespace
