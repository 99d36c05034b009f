// The calls of graphics.h on the headless backend: state, keys, PNG.
#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "device.h"
#include "graphics.h"
#include "headless.h"

namespace {

int px(int x, int y) { return bgi::headless::picture().px[y * 640 + x]; }

TEST(Calls, StateCarriesAsDocumented) {
    initwindow(640, 480);
    EXPECT_EQ(bgi::dev.colour, 15);
    EXPECT_EQ(bgi::dev.x, 0);
    EXPECT_EQ(bgi::dev.y, 0);
    const bgi::Canvas &c = bgi::headless::picture();
    ASSERT_EQ(c.w, 640);
    ASSERT_EQ(c.h, 480);
    for (int i = 0; i < 640 * 480; ++i) ASSERT_EQ(c.px[i], 0);

    setcolor(12);
    moveto(10, 10);
    lineto(20, 10);
    EXPECT_EQ(px(10, 10), 12);
    EXPECT_EQ(px(20, 10), 0);
    EXPECT_EQ(bgi::dev.x, 20);

    putpixel(100, 100, 3);  // neither colour nor position change
    EXPECT_EQ(px(100, 100), 3);
    EXPECT_EQ(bgi::dev.colour, 12);
    EXPECT_EQ(bgi::dev.x, 20);

    rectangle(30, 30, 40, 40);  // no move
    EXPECT_EQ(px(40, 40), 12);
    EXPECT_EQ(bgi::dev.x, 20);
    EXPECT_EQ(bgi::dev.y, 10);

    outtextxy(200, 200, "X");  // no move, no colour change
    EXPECT_EQ(bgi::dev.x, 20);
    EXPECT_EQ(bgi::dev.colour, 12);

    setcolor(30);  // low four bits
    EXPECT_EQ(bgi::dev.colour, 14);

    cleardevice();
    EXPECT_EQ(bgi::dev.x, 0);
    EXPECT_EQ(bgi::dev.y, 0);
    EXPECT_EQ(bgi::dev.colour, 14);
    for (int i = 0; i < 640 * 480; ++i) ASSERT_EQ(c.px[i], 0);
}

TEST(Calls, GetchPlaysTheCodesOnePerWaitAndReportsEachWait) {
    initwindow(640, 480);
    const unsigned char codes[] = {0, 72, 255, 'a'};
    bgi::headless::play(codes, sizeof codes);
    static int waits;
    waits = 0;
    bgi::headless::on_event([](bgi::headless::Event e, void *) { waits += e == bgi::headless::Event::Waiting; },
                            nullptr);
    std::vector<int> got;
    for (int i = 0; i < 4; ++i) got.push_back(getch());
    EXPECT_EQ(got, (std::vector<int>{0, 72, 255, 97}));
    EXPECT_EQ(waits, 4);
    bgi::headless::on_event(nullptr, nullptr);
}

TEST(Calls, EndOfCodesEndsTheProcessWithStatusZero) {
    EXPECT_EXIT(
        {
            initwindow(640, 480);
            bgi::headless::play(nullptr, 0);
            getch();
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Png, PaletteImageDecodesToThePicture) {
    std::vector<std::uint8_t> px(17 * 5);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i % 16);
    const bgi::Canvas c{px.data(), 17, 5, 17};
    std::vector<unsigned char> file;
    ASSERT_TRUE(bgi::headless::encode_png(c, file));

    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&img, file.data(), file.size()));
    EXPECT_EQ(img.width, 17u);
    EXPECT_EQ(img.height, 5u);
    EXPECT_TRUE(img.format & PNG_FORMAT_FLAG_COLORMAP);
    img.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr));
    for (std::size_t i = 0; i < px.size(); ++i) {
        const std::uint32_t want = bgi::kPalette[px[i]];
        const std::uint32_t got = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
        ASSERT_EQ(got, want) << i;
    }
    EXPECT_EQ(bgi::kPalette[8], 0x606060u);
    EXPECT_EQ(bgi::kPalette[11], 0xC0FFFFu);
    EXPECT_EQ(bgi::kPalette[14], 0xFFFF00u);
}

}  // namespace
