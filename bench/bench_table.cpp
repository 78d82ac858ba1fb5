/*
 * Collects the benchmarks' tables, prints them as aligned Markdown, and turns measurements into
 * text. Benchmarks hand rows to setTable(), which holds them in one process-wide list until
 * printTables() writes them out; printTable() can also be called directly, without the list.
 */
#include "bench_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <utility>

namespace {
// Built on first use, and a vector rather than a map so tables print in the order they were first
// set.
std::vector<std::pair<std::string, std::vector<TableRow>>>& tables() {
    static std::vector<std::pair<std::string, std::vector<TableRow>>> all;
    return all;
}
} // namespace

void setTable(const std::string& title, std::vector<TableRow> rows) {
    // A replaced table keeps its place in the order.
    for (auto& [t, r] : tables()) {
        if (t == title) {
            r = std::move(rows);
            return;
        }
    }
    tables().emplace_back(title, std::move(rows));
}

void printTables() {
    for (const auto& [title, rows] : tables())
        printTable(title, rows);
}

void printTable(const std::string& title, const std::vector<TableRow>& rows) {
    // Column widths start at the header lengths and grow to the longest cell, counted in bytes.
    std::size_t w0 = 6, w1 = 5, w2 = 4; // "figure", "value", "goal"
    for (const TableRow& r : rows) {
        w0 = std::max(w0, r.figure.size());
        w1 = std::max(w1, r.value.size());
        w2 = std::max(w2, r.goal.size());
    }
    // Values are set to the right, the other two columns to the left.
    auto line = [&](const std::string& a, const std::string& b, const std::string& c) {
        std::printf("| %-*s | %*s | %-*s |\n", static_cast<int>(w0), a.c_str(), static_cast<int>(w1),
                    b.c_str(), static_cast<int>(w2), c.c_str());
    };
    std::printf("\n%s\n\n", title.c_str());
    line("figure", "value", "goal");
    // The colon tells Markdown to align right and takes one dash's place: for a width of 5, six
    // dashes and a colon match the cell with its two spaces.
    std::printf("|%s|%s:|%s|\n", std::string(w0 + 2, '-').c_str(), std::string(w1 + 1, '-').c_str(),
                std::string(w2 + 2, '-').c_str());
    for (const TableRow& r : rows)
        line(r.figure, r.value, r.goal);
    std::fflush(stdout);
}

std::string formatNumber(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

std::string formatSeconds(double seconds) {
    // The unit is chosen by magnitude, so negative durations keep their sign: 0.0123 s gives "12.3
    // ms". It is chosen before rounding, so 0.99999 s gives "1000.0 ms".
    const double a = std::fabs(seconds);
    if (a < 1e-6) return formatNumber(seconds * 1e9, 0) + " ns";
    if (a < 1e-3) return formatNumber(seconds * 1e6, a < 1e-5 ? 2 : 1) + " us";
    if (a < 1.0) return formatNumber(seconds * 1e3, a < 1e-2 ? 2 : 1) + " ms";
    return formatNumber(seconds, 2) + " s";
}

double Samples::mean() const {
    if (values_.empty()) return 0.0;
    return std::accumulate(values_.begin(), values_.end(), 0.0) / static_cast<double>(values_.size());
}

// Sorts a copy, leaving the samples in their order. With 10 samples, 0.5 gives rank 5, the lower
// middle one, and 0.95 gives ceil(9.5), the largest.
double Samples::quantile(double q) const {
    if (values_.empty()) return 0.0;
    std::vector<double> sorted = values_;
    std::sort(sorted.begin(), sorted.end());
    const double rank = std::ceil(q * static_cast<double>(sorted.size()));
    // Ranks count from 1; the clamp makes a q of 0 give the smallest sample instead of an index
    // below the start.
    const auto i = static_cast<std::size_t>(std::clamp(rank, 1.0, static_cast<double>(sorted.size())));
    return sorted[i - 1];
}

double Samples::max() const {
    return values_.empty() ? 0.0 : *std::max_element(values_.begin(), values_.end());
}
