// lissajous-icons - the program's icons, drawn at build time from its own
// frame: the viewer runs headless to the state a = 3, b = 2, phase 90, and
// the drawing calls of its last frame that fall in the square around the
// curve are drawn again at each icon size, crisp at every size, and written
// once more as SVG.
//
// usage: lissajous-icons DIR NAME  writes DIR/NAME-SIZE.png for each size
// and DIR/NAME.svg
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bgi/canvas.h"
#include "bgi/device.h"
#include "bgi/headless/headless.h"
#include "bgi/headless/headless_png.h"
#include "viewer/viewer.h"

namespace {

constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};
constexpr int kLeft = kIconLeft, kTop = kIconTop, kSide = kIconSide;
// The state the icons show.
constexpr State kShown{3, 2, 90};

struct Step {
    bgi::Op op;
    int colour, x0, y0, x1, y1;
};
std::vector<Step> g_frame;  // the drawing of the frame being drawn
int g_colour = 15, g_x = 0, g_y = 0;
const char *g_dir, *g_name;

void trace(const bgi::Call &c) {
    switch (c.op) {
        case bgi::Op::Clear: g_frame.clear(), g_x = g_y = 0; break;
        case bgi::Op::Colour: g_colour = c.v[0] & 15; break;
        case bgi::Op::Move: g_x = c.v[0], g_y = c.v[1]; break;
        case bgi::Op::Line:
            g_frame.push_back({c.op, g_colour, g_x, g_y, c.v[0], c.v[1]});
            g_x = c.v[0], g_y = c.v[1];
            break;
        case bgi::Op::Pixel: g_frame.push_back({c.op, c.v[2] & 15, c.v[0], c.v[1], 0, 0}); break;
        default: break;  // the texts lie outside the square
    }
}

// A frame column or row to the icon's, at size n.
int scaled(int v, int origin, int n) {
    const long long d = static_cast<long long>(v - origin) * n;
    return static_cast<int>(d >= 0 ? d / kSide : -((-d + kSide - 1) / kSide));
}

bool write(const std::string &path, const void *data, std::size_t n) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, n, f) == n;
    return std::fclose(f) == 0 && ok;
}

std::string hex(int colour) {
    char s[8];
    std::snprintf(s, sizeof s, "#%06X", static_cast<unsigned>(bgi::kPalette[colour]));
    return s;
}

int write_icons() {
    const std::string base = std::string(g_dir) + "/" + g_name;
    for (int n : kSizes) {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(n) * n, 0);
        bgi::Canvas c{px.data(), n, n, n};
        for (const Step &s : g_frame) {
            if (s.op == bgi::Op::Line)
                bgi::canvas_line(c, scaled(s.x0, kLeft, n), scaled(s.y0, kTop, n), scaled(s.x1, kLeft, n),
                                 scaled(s.y1, kTop, n), s.colour);
            else if (n >= 128)  // the ticks: gaps in the axes, too close together below that
                bgi::canvas_pixel(c, scaled(s.x0, kLeft, n), scaled(s.y0, kTop, n), s.colour);
        }
        std::vector<unsigned char> png;
        const std::string path = base + "-" + std::to_string(n) + ".png";
        if (!bgi::headless::encode_png(c, png) || !write(path, png.data(), png.size())) {
            std::fprintf(stderr, "lissajous-icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    // The same steps as vector paths, one per colour run of lines.
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kSide) + "\" height=\"" +
                      std::to_string(kSide) + "\" viewBox=\"" +
                      std::to_string(kLeft) + " " + std::to_string(kTop) + " " + std::to_string(kSide) + " " +
                      std::to_string(kSide) + "\">\n<rect x=\"" + std::to_string(kLeft) + "\" y=\"" +
                      std::to_string(kTop) + "\" width=\"" + std::to_string(kSide) + "\" height=\"" + std::to_string(kSide) +
                      "\" fill=\"#000000\"/>\n";
    int colour = -1, x = INT_MIN, y = INT_MIN;
    std::string path;
    auto end_path = [&] {
        if (!path.empty())
            svg += "<path fill=\"none\" stroke=\"" + hex(colour) + "\" stroke-width=\"" +
                   (colour == 14 ? "4" : "2") + "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" d=\"" + path + "\"/>\n";
        path.clear();
    };
    for (const Step &s : g_frame) {
        if (s.op != bgi::Op::Line) continue;
        if (s.colour != colour) end_path(), colour = s.colour;
        if (s.x0 != x || s.y0 != y) path += "M" + std::to_string(s.x0) + " " + std::to_string(s.y0);
        path += "L" + std::to_string(s.x1) + " " + std::to_string(s.y1);
        x = s.x1, y = s.y1;
    }
    end_path();
    svg += "</svg>\n";
    if (!write(base + ".svg", svg.data(), svg.size())) {
        std::fprintf(stderr, "lissajous-icons: cannot write %s.svg\n", base.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lissajous-icons DIR NAME\n");
        return 2;
    }
    g_dir = argv[1];
    g_name = argv[2];
    const std::vector<unsigned char> codes = keys_reaching(kShown);
    bgi::headless::set_trace(trace);
    bgi::headless::run(lissajous_main, bgi::headless::Keys::of(codes));
    bgi::headless::set_trace(nullptr);
    return write_icons();
}
