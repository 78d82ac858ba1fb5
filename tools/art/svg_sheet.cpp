// Contact sheets of the game's SVG art, rasterised by the same renderer the game uses (SDL2_image).
//
// Build (not part of the CMake build):
//   g++ -std=c++20 -O2 -Wall -Wextra -o svg_sheet tools/art/svg_sheet.cpp $(pkg-config --cflags --libs sdl2
//   SDL2_image)
// Run:
//   ./svg_sheet assets/art <out-dir> [--cell PX] [--cols N] [--rows N] [--only PREFIX,...] [--bg light|dark]
//
// Every picture of the catalogue is drawn into one cell at its catalogue aspect, over a checker so that
// transparency shows, with a small red cross at its pivot. The cell layout of each sheet is printed and
// written next to it (sheet-N.txt). Mismatches between the catalogue and the files are reported.

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Draws the pictures listed in catalog.json onto numbered PNG contact sheets and reports where the
// catalogue and the SVG files disagree. main reads the catalogue into a list of Entry, checks the
// whole list against the folder, then keeps the entries that match --only and have a file. Those
// are cut into groups of cols times rows, and each group becomes one sheet surface on which
// checker, picture and pivot cross are painted in that order, since each covers the one before.
// Catalogue problems and render failures are counted separately, and either makes the exit code 1.
struct Entry {
    std::string name;
    double width = 1; // catalogue size, world units or reference pixels
    double height = 1;
    double pivotX = 0.5; // fraction of width from the left
    double pivotY = 0.5; // fraction of height from the bottom
};

struct Options {
    fs::path artDir;
    fs::path outDir;
    int cell = 160;
    int cols = 8;
    int rows = 6;
    // Name prefixes to draw; empty keeps the whole catalogue.
    std::vector<std::string> only;
    bool darkBackground = false;
};

// A file that cannot be opened comes back as an empty string, which readCatalogue then reports as
// a parse failure and rootAttribute as size 0.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads a numeric attribute of the root <svg> element; 0 when missing.
double rootAttribute(const std::string& svg, const std::string& name) {
    const auto root = svg.find("<svg");
    if (root == std::string::npos) return 0;
    const auto end = svg.find('>', root);
    const std::string head = svg.substr(root, end - root);
    // The leading space makes the whole attribute name match, so "width" is not found inside
    // "stroke-width". Only double-quoted values are recognised.
    const std::string key = " " + name + "=\"";
    const auto at = head.find(key);
    if (at == std::string::npos) return 0;
    // atof stops at the first character that is not part of a number, so "64px" gives 64, and text
    // without a leading number gives 0.
    return std::atof(head.c_str() + at + key.size());
}

// Searching backwards from position 0 can only match at the start of the name: the prefix "ship"
// keeps "ship_big" but not "warship".
bool wanted(const Options& options, const std::string& name) {
    if (options.only.empty()) return true;
    return std::any_of(options.only.begin(), options.only.end(),
                       [&](const std::string& prefix) { return name.rfind(prefix, 0) == 0; });
}

void fillRect(SDL_Surface* surface, int x, int y, int w, int h, Uint32 colour) {
    SDL_Rect rect{x, y, w, h};
    SDL_FillRect(surface, &rect, colour);
}

void drawChecker(SDL_Surface* sheet, int x, int y, int size, bool dark) {
    const Uint32 a = dark ? SDL_MapRGB(sheet->format, 40, 60, 80) : SDL_MapRGB(sheet->format, 200, 214, 224);
    const Uint32 b = dark ? SDL_MapRGB(sheet->format, 52, 74, 96) : SDL_MapRGB(sheet->format, 176, 194, 208);
    const int square = 16;
    // Squares in the last column and row are cut to what is left of the cell. At size 158 the
    // tenth square starts at 144 and is 14 pixels wide, so the checker never spills into the next
    // cell.
    for (int sy = 0; sy < size; sy += square)
        for (int sx = 0; sx < size; sx += square)
            fillRect(sheet, x + sx, y + sy, std::min(square, size - sx), std::min(square, size - sy),
                     ((sx + sy) / square) % 2 ? a : b);
}

// Two bars of 11 pixels cross at the given point, five pixels to each side of it.
void drawPivot(SDL_Surface* sheet, int px, int py) {
    const Uint32 red = SDL_MapRGB(sheet->format, 230, 30, 40);
    fillRect(sheet, px - 5, py, 11, 1, red);
    fillRect(sheet, px, py - 5, 1, 11, red);
}

std::vector<Entry> readCatalogue(const fs::path& path) {
    std::vector<Entry> entries;
    // The ordered JSON type keeps the file's order, so the sheets follow the catalogue instead of
    // the alphabet. The last argument turns parse exceptions off; a bad file gives a discarded
    // value, tested next.
    const auto json = nlohmann::ordered_json::parse(readFile(path), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        std::fprintf(stderr, "cannot parse %s\n", path.string().c_str());
        return entries;
    }
    for (const auto& [name, value] : json.items()) {
        Entry entry;
        entry.name = name;
        // Each value must hold "size" and "pivot" as arrays of at least two numbers, because at()
        // and get() throw on a missing or mistyped item.
        entry.width = value.at("size").at(0).get<double>();
        entry.height = value.at("size").at(1).get<double>();
        entry.pivotX = value.at("pivot").at(0).get<double>();
        entry.pivotY = value.at("pivot").at(1).get<double>();
        entries.push_back(entry);
    }
    return entries;
}

// Cross-checks the catalogue against the files and the files' own aspect; returns the number of problems.
int checkCatalogue(const Options& options, const std::vector<Entry>& entries) {
    int problems = 0;
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        names.push_back(entry.name);
        const fs::path file = options.artDir / (entry.name + ".svg");
        if (!fs::exists(file)) {
            std::printf("MISSING FILE %s\n", file.string().c_str());
            ++problems;
            continue;
        }
        // The checks below look at the raw text; the SVG is not parsed as XML.
        const std::string svg = readFile(file);
        const double w = rootAttribute(svg, "width");
        const double h = rootAttribute(svg, "height");
        if (w <= 0 || h <= 0) {
            std::printf("NO SIZE %s\n", entry.name.c_str());
            ++problems;
        } else if (std::fabs((w / h) / (entry.width / entry.height) - 1.0) > 0.02) {
            std::printf("ASPECT %s: file %gx%g, catalogue %gx%g\n", entry.name.c_str(), w, h, entry.width,
                        entry.height);
            ++problems;
        }
        // A plain substring search over the whole file, so a match inside an XML comment counts
        // too, and "style=" also catches "font-style=". Each banned word found adds one problem,
        // however often it occurs in the file.
        for (const char* banned : {"<text", "<style", "style=", "<filter", "<mask", "<use", "clip-path"}) {
            if (svg.find(banned) != std::string::npos) {
                std::printf("BANNED %s in %s\n", banned, entry.name.c_str());
                ++problems;
            }
        }
    }
    // The reverse direction: drawings in the folder itself that no entry names. Subfolders are not
    // searched.
    for (const auto& file : fs::directory_iterator(options.artDir)) {
        if (file.path().extension() != ".svg") continue;
        const std::string stem = file.path().stem().string();
        if (std::find(names.begin(), names.end(), stem) == names.end()) {
            std::printf("NOT IN CATALOGUE %s\n", stem.c_str());
            ++problems;
        }
    }
    return problems;
}

SDL_Surface* renderSvg(const fs::path& file, int width, int height) {
    // The stream below reads straight from this string without copying it, so the string must live
    // until loading is done. The caller frees the returned surface, which is null when rendering
    // fails.
    const std::string svg = readFile(file);
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    return IMG_LoadSizedSVG_RW(rw, width, height);
}

bool parseOptions(int argc, char** argv, Options& options) {
    if (argc < 3) return false;
    options.artDir = argv[1];
    options.outDir = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without its value falls through to the final else and is refused
        // like an unknown one.
        const bool hasValue = i + 1 < argc;
        if (arg == "--cell" && hasValue) {
            // atoi gives 0 for text that is not a number, and the lower limit then applies. For
            // cols and rows the limit of 1 also keeps the divisions and the sheet step in main
            // from working with zero.
            options.cell = std::max(32, std::atoi(argv[++i]));
        } else if (arg == "--cols" && hasValue) {
            options.cols = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--rows" && hasValue) {
            options.rows = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--only" && hasValue) {
            std::stringstream list(argv[++i]);
            for (std::string prefix; std::getline(list, prefix, ',');)
                if (!prefix.empty()) options.only.push_back(prefix);
        } else if (arg == "--bg" && hasValue) {
            // Any value other than "dark" selects the light checker.
            options.darkBackground = std::string(argv[++i]) == "dark";
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s ART_DIR OUT_DIR [--cell PX] [--cols N] [--rows N] [--only PREFIX,...] "
                     "[--bg light|dark]\n",
                     argv[0]);
        return 2;
    }
    // No subsystem is requested, as drawing on memory surfaces needs neither a window nor a
    // display.
    if (SDL_Init(0) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    const std::vector<Entry> entries = readCatalogue(options.artDir / "catalog.json");
    // Runs over every entry, so --only narrows the sheets but not the problems that decide the
    // exit code.
    const int problems = checkCatalogue(options, entries);
    fs::create_directories(options.outDir);

    std::vector<Entry> shown;
    for (const auto& entry : entries)
        if (wanted(options, entry.name) && fs::exists(options.artDir / (entry.name + ".svg")))
            shown.push_back(entry);

    const int cell = options.cell;
    const int margin = 6;
    const int perSheet = options.cols * options.rows;
    int failures = 0;
    // With 100 pictures and 48 to a sheet, first takes the values 0, 48 and 96, and the last sheet
    // holds 4. With nothing to show, no sheet is written.
    for (std::size_t first = 0, sheetIndex = 0; first < shown.size(); first += perSheet, ++sheetIndex) {
        const std::size_t count = std::min<std::size_t>(perSheet, shown.size() - first);
        const int usedCols = static_cast<int>(std::min<std::size_t>(count, options.cols));
        // Rounds up, so the last sheet is only as large as it needs: 10 pictures in 8 columns take
        // 8 columns and 2 rows, while 3 pictures take 3 columns and 1 row.
        const int usedRows = static_cast<int>((count + options.cols - 1) / options.cols);
        SDL_Surface* sheet =
            SDL_CreateRGBSurfaceWithFormat(0, usedCols * cell, usedRows * cell, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(sheet, nullptr, SDL_MapRGB(sheet->format, 90, 90, 100));
        std::ostringstream index;
        for (std::size_t k = 0; k < count; ++k) {
            const Entry& entry = shown[first + k];
            const int col = static_cast<int>(k) % options.cols;
            const int row = static_cast<int>(k) / options.cols;
            const int x0 = col * cell;
            const int y0 = row * cell;
            // The inset of one pixel on each side leaves the grey fill visible as a grid between
            // the cells.
            drawChecker(sheet, x0 + 1, y0 + 1, cell - 2, options.darkBackground);

            const double aspect = entry.width / entry.height;
            // The longer side of the picture fills the room and the shorter one follows from the
            // aspect, at least 1 pixel. A cell of 160 leaves 148, so a picture of aspect 2 is
            // drawn 148 by 74, starting 6 pixels from the left and 43 from the top of its cell.
            const int room = cell - 2 * margin;
            const int w = aspect >= 1 ? room : std::max(1, static_cast<int>(std::lround(room * aspect)));
            const int h = aspect >= 1 ? std::max(1, static_cast<int>(std::lround(room / aspect))) : room;
            SDL_Rect target{x0 + (cell - w) / 2, y0 + (cell - h) / 2, w, h};

            SDL_Surface* image = renderSvg(options.artDir / (entry.name + ".svg"), w, h);
            if (image == nullptr) {
                std::printf("RENDER FAILED %s: %s\n", entry.name.c_str(), IMG_GetError());
                ++failures;
                // Magenta marks a failed picture; its cell still gets a pivot cross and an index
                // line, so the layout stays in step.
                fillRect(sheet, target.x, target.y, w, h, SDL_MapRGB(sheet->format, 255, 0, 255));
            } else {
                SDL_SetSurfaceBlendMode(image, SDL_BLENDMODE_BLEND);
                // The scaled blit fills the target rectangle whatever size the loaded surface has,
                // so the catalogue's aspect decides the shape on the sheet.
                SDL_BlitScaled(image, nullptr, sheet, &target);
                SDL_FreeSurface(image);
            }
            // pivotY counts up from the bottom while surface rows count down, hence the
            // subtraction from the lower edge. At 148 by 74, a pivot of (0.5, 0.25) lies 74 pixels
            // right of the picture's left edge and 19 above its lower edge.
            drawPivot(sheet, target.x + static_cast<int>(std::lround(entry.pivotX * w)),
                      target.y + h - static_cast<int>(std::lround(entry.pivotY * h)));
            index << "r" << row << "c" << col << " " << entry.name << "\n";
        }
        const fs::path png = options.outDir / ("sheet-" + std::to_string(sheetIndex) + ".png");
        if (IMG_SavePNG(sheet, png.string().c_str()) != 0) {
            std::fprintf(stderr, "IMG_SavePNG %s: %s\n", png.string().c_str(), IMG_GetError());
            ++failures;
        }
        SDL_FreeSurface(sheet);
        std::ofstream(options.outDir / ("sheet-" + std::to_string(sheetIndex) + ".txt")) << index.str();
        std::printf("%s\n%s", png.string().c_str(), index.str().c_str());
    }
    std::printf("%zu pictures, %d catalogue problems, %d render failures\n", shown.size(), problems,
                failures);
    SDL_Quit();
    // Lets a script rely on the exit code: 0 with no problem or failure, 1 otherwise, and 2 for
    // wrong arguments above.
    return (problems == 0 && failures == 0) ? 0 : 1;
}
