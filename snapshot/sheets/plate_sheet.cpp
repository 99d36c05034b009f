// plate_sheet.cpp - the plate composed from the viewer's own frames.
#include "snapshot/sheets/plate_sheet.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "writers/frame.h"
#include "bgi/headless/headless.h"
#include "bgi/headless/headless_png.h"
#include "reading/interval.h"
#include "reading/listen.h"
#include "snapshot/sheets/page_a4.h"
#include "snapshot/sheets/plate.h"
#include "snapshot/sheets/quiz.h"
#include "writers/vector.h"
#include "viewer/viewer.h"
#include "writers/words.h"

namespace plate {
namespace {

using snapshot::Kind;

// A cell, and the frame that shows it: the one after its last code.
struct Visit {
    int row, col;
    std::size_t frame;
};

// The route through the cells, along each row and back along the next, so
// that the phase moves least: the codes that reach each cell in turn.
std::vector<Visit> route(const Layout &l, const snapshot::Request &r, std::vector<unsigned char> &codes) {
    std::vector<Visit> visits;
    State at = kStart;
    for (int row = 0; row < l.rows; ++row)
        for (int k = 0; k < l.cols; ++k) {
            const int col = row % 2 ? l.cols - 1 - k : k;
            const State to{r.ratios[row].first, r.ratios[row].second, r.phases[col]};
            const std::vector<unsigned char> more = keys_reaching(to, at);
            codes.insert(codes.end(), more.begin(), more.end());
            visits.push_back(Visit{row, col, codes.size()});
            at = to;
        }
    return visits;
}

// The rows' and columns' labels, drawn in the program's glyphs and kept as
// text for the vectors; the sheet's title, which names them.
std::string label(const Layout &l, const snapshot::Request &r, bgi::Canvas &canvas, vector::Sheet &doc) {
    std::string title = "a:b";
    for (int row = 0; row < l.rows; ++row) {
        const std::string text = ratio_label(r.ratios[row].first, r.ratios[row].second);
        const auto [x, y] = row_label_at(l, row);
        draw_label(canvas, x, y, text, kPanelColour);
        doc.labels.push_back(vector::Label{x, y, kLabelSize, text});
        title += (row ? ", " : " ") + text;
    }
    title += "; fi_st";
    for (int col = 0; col < l.cols; ++col) {
        const std::string glyphs = phase_label(r.phases[col], false);
        const auto [x, y] = column_label_at(l, col, glyphs);
        draw_label(canvas, x, y, glyphs, kPanelColour);
        doc.labels.push_back(vector::Label{x, y, kLabelSize, phase_label(r.phases[col], true)});
        title += (col ? ", " : " ") + phase_label(r.phases[col], true);
    }
    return title;
}

// A quiz's numbers over its places, drawn and kept as text.
void number(const Layout &l, int count, bgi::Canvas &canvas, vector::Sheet &doc) {
    for (int k = 0; k < count; ++k) {
        const std::string text = std::to_string(k + 1);
        const auto [x, y] = number_at(l, k / l.cols, k % l.cols);
        draw_label(canvas, x, y, text, kPanelColour, kNumberScale);
        doc.labels.push_back(vector::Label{x, y, kNumberSize, text});
    }
}

// A quiz's cell framed, a pixel outside it, in the axes' grey: in the
// picture, and as a line for the vectors.
void frame_cell(bgi::Canvas &canvas, int x, int y, vector::Sheet &doc) {
    const int side = kIconSide + 2;
    for (int i = 0; i < side; ++i) {
        bgi::canvas_pixel(canvas, x - 1 + i, y - 1, kAxesColour);
        bgi::canvas_pixel(canvas, x - 1 + i, y + kIconSide, kAxesColour);
        bgi::canvas_pixel(canvas, x - 1, y - 1 + i, kAxesColour);
        bgi::canvas_pixel(canvas, x + kIconSide, y - 1 + i, kAxesColour);
    }
    doc.frames.push_back(bgi::Rect{x - 1, y - 1, side, side});
}

// Which cell (row * cols + col) each place shows: in order, or a quiz's:
// of the cells that draw one figure the first alone (a pupil could not tell
// the others from it), in the seed's order.
std::vector<int> cells_by_place(const snapshot::Request &r) {
    const int rows = static_cast<int>(r.ratios.size()), cols = static_cast<int>(r.phases.size());
    std::vector<int> cells;
    std::vector<std::vector<int>> figures;  // a, b and the figure's phases, for each cell kept
    for (int c = 0; c < rows * cols; ++c) {
        const auto [a, b] = r.ratios[static_cast<std::size_t>(c / cols)];
        std::vector<int> figure = same_figure_phases(a, b, r.phases[static_cast<std::size_t>(c % cols)]);
        figure.insert(figure.begin(), {a, b});
        if (r.has(snapshot::kQuiz) && std::find(figures.begin(), figures.end(), figure) != figures.end()) continue;
        figures.push_back(figure);
        cells.push_back(c);
    }
    if (!r.has(snapshot::kQuiz)) return cells;
    std::vector<int> shuffled;
    for (int k : quiz::order(static_cast<int>(cells.size()), r.seed)) shuffled.push_back(cells[static_cast<std::size_t>(k)]);
    return shuffled;
}

// The answer key, a line a number: every phase that draws its figure, and its interval.
std::vector<std::string> key(const snapshot::Request &r, const std::vector<int> &cell_at) {
    std::vector<std::string> lines;
    const int cols = static_cast<int>(r.phases.size());
    for (std::size_t k = 0; k < cell_at.size(); ++k) {
        const auto [a, b] = r.ratios[static_cast<std::size_t>(cell_at[k] / cols)];
        const int phase = r.phases[static_cast<std::size_t>(cell_at[k] % cols)];
        lines.push_back(quiz::key_line(static_cast<int>(k) + 1, a, b, same_figure_phases(a, b, phase), interval_words(a, b, r.lang_pl)));
    }
    return lines;
}

// The sheet's words: its title, description and heading; a quiz's key and name line.
void describe(const snapshot::Request &r, const std::vector<int> &cell_at, vector::Sheet &doc, std::string *heading) {
    using snapshot::Say;
    doc.lang = r.lang_pl ? "pl" : "en";
    if (!r.has(snapshot::kQuiz)) {
        doc.description = snapshot::say(Say::PlateDescription);
        *heading = snapshot::say(Say::PlateHeading);
        return;
    }
    doc.title = *heading = snapshot::say(Say::QuizTitle);
    doc.description = snapshot::say(Say::QuizDescription);
    doc.key_title = snapshot::say(Say::QuizKeyTitle);
    doc.key = key(r, cell_at);
    if (r.has(snapshot::kA4)) doc.name_line = snapshot::say(Say::PupilName);
}

}  // namespace

std::vector<std::string> write_sheet(const snapshot::Request &r, const snapshot::Format &f, snapshot::Output &out,
                                     long long date) {
    const bool quizzed = r.has(snapshot::kQuiz);
    const int rows = static_cast<int>(r.ratios.size()), cols = static_cast<int>(r.phases.size());
    const std::vector<int> cell_at = cells_by_place(r);
    const int count = static_cast<int>(cell_at.size());
    const double aspect = r.has(snapshot::kA4) ? page::sheet_room_aspect(quizzed) : 0;
    const Layout l = quizzed ? quiz_layout((count + cols - 1) / cols, cols, aspect) : layout(r.ratios, r.phases, aspect);
    std::vector<int> place_of(static_cast<std::size_t>(rows * cols), -1);
    for (std::size_t k = 0; k < cell_at.size(); ++k) place_of[static_cast<std::size_t>(cell_at[k])] = static_cast<int>(k);
    std::vector<unsigned char> codes;
    const std::vector<Visit> visits = route(l, r, codes);
    const bool vectors = f.kind == Kind::Svg || f.kind == Kind::Pdf, paper = r.has(snapshot::kPaper);
    std::vector<std::uint8_t> sheet(static_cast<std::size_t>(l.w) * l.h, 0);
    bgi::Canvas canvas{sheet.data(), l.w, l.h, l.w};
    vector::Sheet doc;
    std::size_t frames = 0, next = 0;
    const auto each_frame = [&](const bgi::Canvas &drawn) {
        for (; next < visits.size() && visits[next].frame == frames; ++next) {
            const Visit &v = visits[next];
            const int place = place_of[static_cast<std::size_t>(v.row * cols + v.col)];
            if (place < 0) continue;  // a quiz's cell whose figure another shows
            const int x = l.cell_x(place % cols), y0 = l.cell_y(place / cols);
            const bgi::Canvas icon = frame::shown(drawn, true);
            for (int y = 0; y < kIconSide; ++y)
                std::memcpy(&sheet[static_cast<std::size_t>(y0 + y) * l.w + x], icon.px + static_cast<long long>(y) * icon.stride,
                            kIconSide);
            if (vectors) doc.cells.push_back(vector::Cell{x, y0, frame::figure_of_frame(true, paper, r.lang_pl)});
            if (quizzed) frame_cell(canvas, x, y0, doc);
        }
        ++frames;
        return true;
    };
    const bgi::headless::Keys source{codes.data(), codes.size(), nullptr};
    bgi::headless::run(lissajous_main, source, each_frame);
    if (quizzed) number(l, count, canvas, doc);
    else doc.title = label(l, r, canvas, doc);
    std::string heading;
    describe(r, cell_at, doc, &heading);
    // A quiz's key goes to stdout but for a PDF, which holds it.
    std::vector<std::string> printed = quizzed && f.kind != Kind::Pdf ? key(r, cell_at) : std::vector<std::string>{};
    errno = 0;
    if (vectors) {
        doc.w = l.w, doc.h = l.h, doc.paper = paper, doc.label_colour = kPanelColour;
        if (f.kind == Kind::Svg) doc.key.clear();
        std::FILE *file = out.open();
        const bool ok = r.has(snapshot::kA4)
                            ? (f.kind == Kind::Svg ? page::write_svg(file, doc, heading) : page::write_pdf(file, doc, heading, date))
                            : f.kind == Kind::Svg ? vector::write_svg(file, doc) : vector::write_pdf(file, doc, date);
        if (!ok) out.fail(errno);
        return printed;
    }
    std::vector<std::uint8_t> light;
    const bgi::Canvas picture = paper ? frame::on_paper(canvas, light) : canvas;
    std::vector<unsigned char> png;
    if (!bgi::headless::encode_png(picture, png, static_cast<int>(r.scale))) {
        std::fprintf(stderr, "lissajous-snapshot: %s\n", snapshot::say(snapshot::Say::CannotEncodePng).c_str());
        out.discard();
        std::exit(1);
    }
    std::FILE *file = out.open();
    if (std::fwrite(png.data(), 1, png.size(), file) != png.size()) out.fail(errno);
    return printed;
}

}  // namespace plate
