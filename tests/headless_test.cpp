#include <gtest/gtest.h>

#include "kit/graphics.h"
#include "kit/headless.h"

// The headless kit on the kit's core: no window thread, a picture per initwindow, and the
// picture read only where a window would have been.
namespace {

TEST(HeadlessTest, PictureBeforeAnyWindowIsReportedLikeDrawing) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(headless_picture(), testing::ExitedWithCode(1),
                "^Error: Drawing operation was attempted when there was no current window.\n$");
}

TEST(HeadlessTest, EveryInitwindowStartsAFreshPicture) {
    ASSERT_EQ(initwindow(40, 30), 0);
    line(0, 5, 39, 5);
    delay(10);
    EXPECT_EQ(headless_picture().at(5, 5), Picture::white);
    ASSERT_EQ(initwindow(20, 10), 0) << "a second picture is not a second window";
    EXPECT_EQ(headless_picture().width(), 20);
    EXPECT_EQ(headless_picture().at(5, 5), Picture::black);
    delay(7);
}

}  // namespace
