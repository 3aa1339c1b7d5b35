// The help's text filled to a width: breaks at spaces, long words kept whole, a line's leading
// spaces kept on its first piece, lines that fit and blank lines left as they are.

#include <gtest/gtest.h>

#include <string>

#include "shared/commandline.h"

namespace {

struct Fill {
    const char* name;
    std::string text;
    std::size_t width;
    std::string want;
};

void PrintTo(const Fill& c, std::ostream* os) {
    *os << c.name;
}

class Filled : public testing::TestWithParam<Fill> {};

TEST_P(Filled, BreaksAtSpaces) {
    const Fill& c = GetParam();
    EXPECT_EQ(filled(c.text, c.width), c.want) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Filled,
    testing::Values(Fill{"fits", "abc def", 7, "abc def"},
                    Fill{"one_over", "abc def", 6, "abc\ndef"},
                    Fill{"at_the_space", "abc def ghi", 7, "abc def\nghi"},
                    Fill{"three_lines", "ab cd ef gh", 5, "ab cd\nef gh"},
                    Fill{"long_word_alone", "abcdefghij kl", 5, "abcdefghij\nkl"},
                    Fill{"long_word_last", "ab abcdefghij", 5, "ab\nabcdefghij"},
                    Fill{"spaces_between_go", "abc   def", 5, "abc\ndef"},
                    Fill{"indent_kept_first", "    abc def", 8, "    abc\ndef"},
                    Fill{"indent_only_word", "      abcdef", 8, "      abcdef"},
                    Fill{"lines_apart", "abc def\nghi jkl", 5, "abc\ndef\nghi\njkl"},
                    Fill{"blank_lines_stay", "ab\n\ncd\n", 5, "ab\n\ncd\n"},
                    Fill{"empty", "", 5, ""},
                    Fill{"exact_width", "abcde fghij", 5, "abcde\nfghij"}),
    [](const testing::TestParamInfo<Fill>& i) { return i.param.name; });

}  // namespace
