// The browser build writes every picture in fewer bytes (tools/web/pack_assets: no space between tags,
// polygons as steps from point to point). Read exactly, each polygon has the same points as before.
// Rasterised by the game's own rasteriser, each picture comes out as it did but for the shade of a few
// edge pixels: the rasteriser adds the steps up in floating point, and an edge that lies a hair from
// one of its rows of samples in a pixel may land on the other side of it.
#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

SDL_Surface* rasterise(const fs::path& file, int width, int height) {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (rw == nullptr) return nullptr;
    SDL_Surface* drawn = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    if (drawn == nullptr) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(drawn);
    return rgba;
}

std::string text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A path's polygons as exact points in tenths of a unit, from "M x y x y ... Z" or "m dx dy ... z"
// (the art has one decimal at most; a relative shape starts from the previous shape's first point).
using Polygons = std::vector<std::vector<std::pair<long, long>>>;
Polygons polygons(const std::string& d) {
    Polygons out;
    bool relative = false;
    std::pair<long, long> start{0, 0};
    std::pair<long, long> at{0, 0};
    std::vector<long> pending;
    auto flush = [&] {
        for (std::size_t i = 0; i + 1 < pending.size(); i += 2) {
            const std::pair<long, long> p = relative
                                                ? std::pair{at.first + pending[i], at.second + pending[i + 1]}
                                                : std::pair{pending[i], pending[i + 1]};
            if (out.back().empty()) start = p;
            out.back().push_back(p);
            at = p;
        }
        pending.clear();
    };
    for (std::size_t i = 0; i < d.size();) {
        const char c = d[i];
        if (c == 'M' || c == 'm') {
            relative = c == 'm';
            out.emplace_back();
            ++i;
        } else if (c == 'Z' || c == 'z') {
            flush();
            at = start;
            ++i;
        } else if (c == ' ') {
            ++i;
        } else {
            std::size_t j = i + 1;
            bool dot = c == '.';
            while (j < d.size() &&
                   (std::isdigit(static_cast<unsigned char>(d[j])) || (d[j] == '.' && !dot))) {
                dot = dot || d[j] == '.';
                ++j;
            }
            const std::string n = d.substr(i, j - i);
            const bool negative = n[0] == '-';
            const std::string digits = negative ? n.substr(1) : n;
            const auto point = digits.find('.');
            const std::string whole = point == std::string::npos ? digits : digits.substr(0, point);
            const std::string tenth = point == std::string::npos ? "" : digits.substr(point + 1);
            long v = (whole.empty() ? 0 : std::stol(whole)) * 10 + (tenth.empty() ? 0 : std::stol(tenth));
            pending.push_back(negative ? -v : v);
            i = j;
        }
    }
    flush();
    return out;
}

// The file's path data, and the file with each path's data left out and no space between tags.
struct Parts {
    std::vector<std::string> paths;
    std::string rest;
};
Parts parts(const std::string& svg) {
    Parts out;
    const std::string open = " d=\"";
    std::string stripped;
    for (std::size_t i = 0; i < svg.size();) {
        if (svg.compare(i, open.size(), open) == 0) {
            const std::size_t close = svg.find('"', i + open.size());
            out.paths.push_back(svg.substr(i + open.size(), close - i - open.size()));
            stripped += open + "\"";
            i = close + 1;
        } else {
            stripped += svg[i++];
        }
    }
    for (std::size_t i = 0; i < stripped.size(); ++i) {
        if (stripped[i] == '>') {
            std::size_t j = i + 1;
            while (j < stripped.size() && std::isspace(static_cast<unsigned char>(stripped[j])))
                ++j;
            out.rest += '>';
            if (j < stripped.size() && stripped[j] == '<') i = j - 1;
            continue;
        }
        out.rest += stripped[i];
    }
    while (!out.rest.empty() && std::isspace(static_cast<unsigned char>(out.rest.back())))
        out.rest.pop_back();
    return out;
}

struct Difference {
    int largest = 0; // of a channel, 0..255 (colours weighted by their alpha)
    long over = 0;   // pixels differing by more than the tolerance
    long pixels = 0;
};

Difference compare(const SDL_Surface& a, const SDL_Surface& b, int tolerance) {
    Difference d;
    d.pixels = static_cast<long>(a.w) * a.h;
    for (int y = 0; y < a.h; ++y) {
        const auto* pa = static_cast<const Uint8*>(a.pixels) + static_cast<std::ptrdiff_t>(y) * a.pitch;
        const auto* pb = static_cast<const Uint8*>(b.pixels) + static_cast<std::ptrdiff_t>(y) * b.pitch;
        for (int x = 0; x < a.w; ++x) {
            int most = 0;
            for (int k = 0; k < 4; ++k) {
                int va = pa[4 * x + k];
                int vb = pb[4 * x + k];
                if (k < 3) { // an invisible pixel's colour does not matter
                    va = va * pa[4 * x + 3] / 255;
                    vb = vb * pb[4 * x + 3] / 255;
                }
                most = std::max(most, std::abs(va - vb));
            }
            d.largest = std::max(d.largest, most);
            d.over += most > tolerance ? 1 : 0;
        }
    }
    return d;
}

} // namespace

TEST(SvgPass, EveryPictureRasterisesAsItDidButForAFewEdgePixels) {
    const fs::path art = fs::path(UNDERTOW_SOURCE_ASSETS) / "art";
    const fs::path out = fs::path(testing::TempDir()) / ("svg_pass_" + std::to_string(getpid()));
    fs::remove_all(out);
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::directory_iterator(art))
        if (entry.path().extension() == ".svg") pictures.push_back(entry.path());
    std::sort(pictures.begin(), pictures.end());
    ASSERT_GT(pictures.size(), 100u);
    std::string command =
        "python3 '" + (fs::path(UNDERTOW_SOURCE_ASSETS).parent_path() / "tools/web/pack_assets").string() +
        "' --out '" + out.string() + "' --svg-pass";
    for (const fs::path& p : pictures)
        command += " '" + p.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    constexpr int kTolerance = 8;  // of 255: a shade no one tells apart
    constexpr int kLongSide = 640; // pixels: the size of most pictures on a phone, the backgrounds a third
    std::uintmax_t before = 0;
    std::uintmax_t after = 0;
    long over = 0;
    long pixels = 0;
    for (const fs::path& p : pictures) {
        SCOPED_TRACE(p.filename().string());
        const fs::path passed = out / p.filename();
        before += fs::file_size(p);
        after += fs::file_size(passed);
        // The same points, read exactly; the rest of the file as it was but for the space between tags.
        const Parts was = parts(text(p));
        const Parts is = parts(text(passed));
        EXPECT_EQ(is.rest, was.rest);
        ASSERT_EQ(is.paths.size(), was.paths.size());
        for (std::size_t i = 0; i < was.paths.size(); ++i)
            EXPECT_TRUE(polygons(is.paths[i]) == polygons(was.paths[i])) << "path " << i;
        // The picture's own shape (its viewBox), its longer side kLongSide.
        const std::string& svg = was.rest;
        const std::size_t box = svg.find("viewBox=\"");
        ASSERT_NE(box, std::string::npos);
        double x = 0;
        double y = 0;
        double vw = 0;
        double vh = 0;
        std::istringstream(svg.substr(box + 9)) >> x >> y >> vw >> vh;
        ASSERT_GT(vw, 0.0);
        ASSERT_GT(vh, 0.0);
        const double scale = kLongSide / std::max(vw, vh);
        const int w = std::max(1, static_cast<int>(vw * scale));
        const int h = std::max(1, static_cast<int>(vh * scale));
        SDL_Surface* a = rasterise(p, w, h);
        SDL_Surface* b = rasterise(passed, w, h);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr) << "the passed picture does not parse: " << SDL_GetError();
        ASSERT_EQ(b->w, a->w);
        ASSERT_EQ(b->h, a->h);
        const Difference d = compare(*a, *b, kTolerance);
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
        EXPECT_LT(static_cast<double>(d.over) / static_cast<double>(d.pixels), 1e-3)
            << d.over << " pixels off by more than " << kTolerance << " (by up to " << d.largest << ")";
        over += d.over;
        pixels += d.pixels;
    }
    EXPECT_LT(static_cast<double>(over) / static_cast<double>(pixels), 1e-4);
    EXPECT_LT(after, before * 3 / 4) << "the pass is worth its place";
    fs::remove_all(out);
}
