// The calls of graphics.h on the headless backend: state, keys, PNG.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <vector>

#include "bgi/device.h"
#include "bgi/graphics.h"
#include "bgi/headless/headless.h"
#include "bgi/headless/headless_png.h"

namespace {

// Checks the graphics.h calls on the headless backend through its picture and the shared state in
// bgi::dev, then the run loop and the PNG encoder. px() assumes rows of 640 pixels, so it suits
// only the picture made by initwindow(640, 480). The run tests hand reader() to bgi::headless::run
// with various key sources and frame hooks. reader() leaves its codes in g_got, which it clears at
// each start, so a test must look at them before the next run.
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
    // The line leaves out its end, so (20,10) stays black even though the current position moves
    // there.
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

    // Clearing sends the position back to (0,0) but keeps the colour, here the 14 left by
    // setcolor(30).
    cleardevice();
    EXPECT_EQ(bgi::dev.x, 0);
    EXPECT_EQ(bgi::dev.y, 0);
    EXPECT_EQ(bgi::dev.colour, 14);
    for (int i = 0; i < 640 * 480; ++i) ASSERT_EQ(c.px[i], 0);
}

// A small program for the runs below: it reads codes until 'q' and
// returns how many it read.
std::vector<int> g_got;
// Each code lights one more pixel of row 0, from x = 1 on, so the pixels lit in a frame tell how
// many codes were read before it. 'q' is neither stored nor lit, and the count becomes the run's
// status.
int reader() {
    initwindow(64, 48);
    g_got.clear();
    for (int c; (c = getch()) != 'q';) {
        g_got.push_back(c);
        putpixel(static_cast<int>(g_got.size()), 0, 14);
    }
    closegraph();
    return static_cast<int>(g_got.size());
}

TEST(Run, PlaysTheCodesOnePerWaitWithAFrameAtEachWaitAndAtClose) {
    // 0 and 255 must arrive as plain codes, not as an end mark or a negative number, and the 'x'
    // after 'q' is never asked for.
    const std::vector<unsigned char> codes = {0, 72, 255, 'a', 'q', 'x'};
    std::vector<int> lit;  // pixels lit in each frame
    const auto end = bgi::headless::run(reader, bgi::headless::Keys::of(codes), [&](const bgi::Canvas &c) {
        int n = 0;
        for (int x = 0; x < c.w; ++x) n += c.px[x] == 14;
        lit.push_back(n);
        return true;
    });
    EXPECT_EQ(end.end, bgi::headless::End::Returned);
    EXPECT_EQ(end.status, 4);
    EXPECT_EQ(g_got, (std::vector<int>{0, 72, 255, 97}));
    EXPECT_EQ(lit, (std::vector<int>{0, 1, 2, 3, 4, 4}));  // five waits, then the close
}

TEST(Run, EndsWhenTheCodesRunOutOrTheHookSaysStopOrTheStreamFails) {
    const std::vector<unsigned char> codes = {'1', '2'};
    auto end = bgi::headless::run(reader, bgi::headless::Keys::of(codes));
    EXPECT_EQ(end.end, bgi::headless::End::InputEnd);
    EXPECT_EQ(g_got.size(), 2u);

    int frames = 0;
    // The hook accepts frame 1 and refuses frame 2, so the second wait never delivers its code and
    // g_got holds only '1'.
    end = bgi::headless::run(reader, bgi::headless::Keys::of(codes), [&](const bgi::Canvas &) { return ++frames < 2; });
    EXPECT_EQ(end.end, bgi::headless::End::Stopped);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(g_got.size(), 1u);

    std::FILE *in = std::tmpfile();
    std::fputs("abq", in);
    std::rewind(in);
    end = bgi::headless::run(reader, bgi::headless::Keys{nullptr, 0, in});
    EXPECT_EQ(end.end, bgi::headless::End::Returned);
    EXPECT_EQ(g_got, (std::vector<int>{'a', 'b'}));
    std::fclose(in);

    // A stream opened only for writing gives a read error and not an end of file, which is what
    // separates ReadError from InputEnd.
    std::FILE *unreadable = std::fopen("/dev/null", "w");  // reading it fails
    end = bgi::headless::run(reader, bgi::headless::Keys{nullptr, 0, unreadable});
    EXPECT_EQ(end.end, bgi::headless::End::ReadError);
    std::fclose(unreadable);
}

// Status 3 would mean that getch() had returned. The statement runs in a child process, so the
// exit does not end the test program.
TEST(Run, GetchOutsideARunEndsTheProcessWithStatusZero) {
    EXPECT_EXIT(
        {
            initwindow(640, 480);
            getch();
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Run, GetchBeforeInitwindowSaysSo) {
    // Tests that ran earlier in this process may have left a canvas behind, so it is emptied here.
    bgi::dev.canvas = bgi::Canvas{};  // as before any initwindow
    EXPECT_EXIT(getch(), ::testing::ExitedWithCode(1), "getch called before initwindow\n$");
}

TEST(Png, PaletteImageDecodesToThePicture) {
    std::vector<std::uint8_t> px(17 * 5);
    // With rows of 17 and colours repeating every 16, row y starts at colour y, so swapped or
    // shifted rows do not go unnoticed.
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
    // The format reported for the file has to be checked before this overwrites it; asking for RGB
    // makes libpng look each index up in the file's own palette.
    img.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr));
    for (std::size_t i = 0; i < px.size(); ++i) {
        const std::uint32_t want = bgi::kPalette[px[i]];
        const std::uint32_t got = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
        ASSERT_EQ(got, want) << i;
    }
}

}  // namespace
