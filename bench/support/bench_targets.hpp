#pragma once
// A benchmark's targets: each figure is printed beside its target, and a missed one plainly, on a line of its
// own that `scripts/run-benchmarks` gathers ("TARGET MISSED: …"); the program's exit code says whether any
// was missed.

#include <cstdio>
#include <string>

namespace bench_support {

enum class Better { Higher, Lower };

// Prints "<what>: <value> (target >= or <= <target>)" and, when the value misses, "TARGET MISSED: <what> …".
// True when the target was met.
inline bool report_target(const std::string& what, double value, Better better, double target) {
    const bool met = better == Better::Higher ? value >= target : value <= target;
    const char* relation = better == Better::Higher ? ">=" : "<=";
    std::printf("%s: %.2f (target %s %.2f)%s\n", what.c_str(), value, relation, target, met ? "" : " — missed");
    if (!met) std::printf("TARGET MISSED: %s: %.2f, target %s %.2f\n", what.c_str(), value, relation, target);
    std::fflush(stdout);
    return met;
}

}  // namespace bench_support
