// What each benchmark prints: its figures as one table (Markdown, so it pastes into README.md), printed
// by the benchmark program's main after Google Benchmark has run, and the helpers that make the figures.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct TableRow {
    std::string figure;
    std::string value;
    std::string goal; // empty: none
};

// The table of one benchmark; a later call with the same title replaces it (a repeated run).
void setTable(const std::string& title, std::vector<TableRow> rows);
void printTables();
void printTable(const std::string& title, const std::vector<TableRow>& rows);

// "12.3 us", "4.56 ms": a duration in seconds in the unit that reads best (ASCII, so columns line up).
std::string formatSeconds(double seconds);
std::string formatNumber(double value, int decimals = 1);

// Per-iteration measurements.
class Samples {
public:
    void clear() { values_.clear(); }
    void reserve(std::size_t n) { values_.reserve(n); }
    void add(double v) { values_.push_back(v); }
    std::size_t size() const { return values_.size(); }
    double mean() const;
    // The q-quantile (0..1) by nearest rank; 0 when empty.
    double quantile(double q) const;
    double max() const;

private:
    std::vector<double> values_;
};
