// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/oracles/task_check/random_player.h"

#include <algorithm>

#include "tools/oracles/task_check/board_value.h"
#include "tools/oracles/task_check/piece_play.h"

namespace task_check {

namespace {

constexpr double kFinished = 1e12;

struct PieceSource {
    uint64_t state;

    uint8_t Next() {
        // A linear congruential step that wraps at 64 bits. The low bits of such a generator
        // repeat after short periods, so the piece is drawn from the high ones.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint8_t((state >> 33) % kPieceKinds);
    }
};

// The best value that the next piece can reach from `state`; the lemmings are left where
// they stand.
double BestWithNext(const TaskState& state, uint8_t kind) {
    // Stays at this value if every placement of the next piece tops out. The caller starts lower
    // still, so such a move can be chosen when there is no other.
    double best = -kFinished;
    for (const Placement& place : RestingPlaces(state.well, kind, FallDelay(state))) {
        TaskState after = state;
        PlayLock(after, place);
        if (IsFinished(after)) return kFinished;
        if (!AnyPieceFits(after.well)) continue;
        best = std::max(best, Evaluate(after));
    }
    return best;
}

}  // namespace

// Plays greedily with two known pieces, the current one and the next, and values each placement by
// the best that the next piece can make of it.
PlayoutResult PlayRandomGame(uint8_t task, uint8_t baseLevel, uint64_t seed, int mostPieces) {
    PieceSource source{seed};
    TaskState state = StartTaskState(task, baseLevel, seed);
    uint8_t kind = source.Next();
    for (int piece = 0; piece < mostPieces; ++piece) {
        const uint8_t next = source.Next();
        const Timeline line = WalkTimeline(state);
        PlayedPiece best = {};
        // The values are ranked: -2e12 for no move, -1e12 for a dead end after the next piece,
        // then ordinary values, 1e12 if the next piece finishes and 2e12 if this one does.
        double bestValue = -2 * kFinished;
        for (const Placement& place : RestingPlaces(state.well, kind, FallDelay(state))) {
            PlayedPiece played;
            if (!PlayPiece(state, line, place, false, played)) continue;
            const double value =
                IsFinished(played.after) ? 2 * kFinished : BestWithNext(played.after, next);
            if (value > bestValue) {
                bestValue = value;
                best = std::move(played);
            }
        }
        // Still the start value, so no placement could be played. The state returned is the one
        // before this piece.
        if (bestValue == -2 * kFinished) return {false, true, piece + 1, state};
        state = std::move(best.after);
        if (IsFinished(state)) return {true, false, piece + 1, state};
        kind = next;
    }
    return {false, false, mostPieces, state};
}

}  // namespace task_check
