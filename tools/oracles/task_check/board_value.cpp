// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/oracles/task_check/board_value.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "frontend/task_mode.h"

namespace task_check {

namespace {

struct Features {
    int heights[kWellColumns];
    int holes = 0;
    int coveredDepth = 0;  // solid cells standing over holes, summed per hole
    int aggregate = 0;
    int bumps = 0;
    int highest = 0;
};

Features Measure(const Well& well) {
    Features f;
    for (int c = 0; c < kWellColumns; ++c) {
        int top = kWellRows;
        for (int r = 0; r < kWellRows; ++r) {
            if (IsSolid(well, c, r)) {
                top = r;
                break;
            }
        }
        f.heights[c] = kWellRows - top;
        int above = 0;
        for (int r = top; r < kWellRows; ++r) {
            if (IsSolid(well, c, r)) {
                ++above;
            } else {
                ++f.holes;
                f.coveredDepth += above;
            }
        }
        f.aggregate += f.heights[c];
        f.highest = std::max(f.highest, f.heights[c]);
        if (c > 0) f.bumps += std::abs(f.heights[c] - f.heights[c - 1]);
    }
    return f;
}

// The most rows a long piece dropped into one column would clear now: rows full but for that
// column, counted upwards from the column's floor.
int ReadyRows(const Well& well, const Features& f) {
    int best = 0;
    for (int c = 0; c < kWellColumns; ++c) {
        const uint16_t others = uint16_t(kFullRow & ~(1u << c));
        int ready = 0;
        for (int r = kWellRows - f.heights[c] - 1; r > 0 && ready < 4; --r) {
            if (IsSolid(well, c, r) || well.solid[r] != others) break;
            ++ready;
        }
        best = std::max(best, ready);
    }
    return best;
}

int LargestOpenQuota(const TaskState& state) {
    if (!(state.goals & GoalQuota)) return 0;
    for (int k = kQuotaKinds; k >= 1; --k) {
        if (state.counters[k - 1] > 0) return k;
    }
    return 0;
}

// A lemming under open sky can be hit by any piece; one with solid cells above it cannot.
int ExposedLemmings(const TaskState& state) {
    int exposed = 0;
    for (const Lemming& lemming : state.lemmings) {
        const Corners corners = CornersOf(lemming);
        bool roofed = true;
        for (int c : corners.column) {
            bool any = false;
            for (int r = 0; r < corners.row[0] && !any; ++r) any = IsSolid(state.well, c, r);
            roofed = roofed && any;
        }
        if (!roofed) ++exposed;
    }
    return exposed;
}

}  // namespace

double Evaluate(const TaskState& state) {
    static const double kQuotaWeights[kQuotaKinds] = {10, 22, 36, 52};
    const Features f = Measure(state.well);
    // Every open goal weighs more than all the rest, so that meeting one always pays.
    double value = -1000.0 * std::popcount(unsigned(state.goals));
    for (int k = 0; k < kQuotaKinds; ++k) value -= kQuotaWeights[k] * state.counters[k];
    const int wanted = LargestOpenQuota(state);
    if (wanted > 0) value += 5.0 * std::min(ReadyRows(state.well, f), wanted);
    if (state.goals & GoalRocks) value -= 40.0 * state.counters[kCounterRemaining];
    value -= 3.0 * f.holes + 0.5 * f.coveredDepth + 0.2 * f.aggregate + 0.3 * f.bumps;
    if (f.highest > 15) value -= 6.0 * (f.highest - 15) * (f.highest - 15);
    // Lemmings count for the save only once it is the last goal: before that, those in the
    // way of the other goals may as well be crushed. Lemmings to be killed are best kept out
    // from under roofs, where no piece reaches them.
    const int lemmings = int(state.lemmings.size());
    const int exposed = ExposedLemmings(state);
    if (state.goals == GoalSave) value += 25.0 * lemmings - 4.0 * exposed;
    if (state.goals & GoalKill) value -= 6.0 * (lemmings - exposed);
    if (state.goals == GoalKill) value -= 15.0 * lemmings;
    return value;
}

}  // namespace task_check
