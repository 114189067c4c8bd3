// Medians and spreads of repeated measurements, and the table rows the tools print.
#pragma once

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace bench {

// The p-th quantile (0..1) of the samples, by linear interpolation between the sorted ones.
inline double Quantile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const double pos = p * static_cast<double>(v.size() - 1);
    const auto i = static_cast<std::size_t>(pos);
    const double frac = pos - static_cast<double>(i);
    return i + 1 < v.size() ? v[i] * (1 - frac) + v[i + 1] * frac : v[i];
}

struct Spread {
    double median = NAN, q1 = NAN, q3 = NAN, min = NAN, max = NAN;
};

inline Spread SpreadOf(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.median = Quantile(v, 0.5);
    s.q1 = Quantile(v, 0.25);
    s.q3 = Quantile(v, 0.75);
    s.min = v.front();
    s.max = v.back();
    return s;
}

inline double Median(std::vector<double> v) { return Quantile(std::move(v), 0.5); }

inline std::string Fmt(double v, int decimals = 1) {
    if (std::isnan(v)) return "-";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

// "median (quartiles q1-q3, min-max)"
inline std::string Describe(const Spread& s, int decimals = 1) {
    return Fmt(s.median, decimals) + " (IQR " + Fmt(s.q1, decimals) + "-" + Fmt(s.q3, decimals) + ", range " +
           Fmt(s.min, decimals) + "-" + Fmt(s.max, decimals) + ")";
}

inline void Row(const std::string& what, const std::string& figure, const std::string& budget,
                const std::string& verdict) {
    std::printf("| %s | %s | %s | %s |\n", what.c_str(), figure.c_str(), budget.c_str(), verdict.c_str());
}

inline std::string Verdict(bool ok) { return ok ? "meets" : "MISSES"; }
// A budget whose figure a run may not have (its benchmark filtered out): "-" then.
inline std::string Verdict(bool known, bool ok) { return known ? Verdict(ok) : "-"; }

inline double MonotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A time from rusage, in milliseconds.
inline double Milliseconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3;
}

}  // namespace bench
