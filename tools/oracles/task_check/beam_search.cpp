// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/oracles/task_check/beam_search.h"

#include <algorithm>
#include <unordered_set>

#include "tools/oracles/task_check/board_value.h"

namespace task_check {

namespace {

// Folds the rows, rocks, counters, goals and number of lemmings into one number. Where the
// lemmings stand is left out, so two states that differ only in that share a key and the search
// keeps one of them.
uint64_t StateKey(const TaskState& state) {
    uint64_t key = 1469598103934665603ull;
    auto mix = [&key](uint64_t v) { key = (key ^ v) * 1099511628211ull; };
    for (int r = 0; r < kWellRows; ++r) {
        mix(uint64_t(state.well.solid[r]) << 16 | state.well.rocks[r]);
    }
    for (uint8_t counter : state.counters) mix(counter);
    mix(state.goals);
    mix(state.lemmings.size());
    return key;
}

struct Node {
    // Index into the previous depth's beam; -1 for the root, which has no piece and only carries
    // the start state in piece.after.
    int parent;
    PlayedPiece piece;
    double value;
};

// Adds a child for each kind and resting place that does not top out. One timeline serves them
// all, because the lemmings' walk before the lock depends on the state and not on the piece.
void Expand(const Node& node, int index, std::vector<Node>& children) {
    const TaskState& state = node.piece.after;
    const Timeline line = WalkTimeline(state);
    for (uint8_t kind = 0; kind < kPieceKinds; ++kind) {
        for (const Placement& place : RestingPlaces(state.well, kind, FallDelay(state))) {
            Node child{index, {}, 0};
            if (!PlayPiece(state, line, place, true, child.piece)) continue;
            // The huge value sorts a finished child to the front, and SearchTask relies on that
            // when it looks at the first node only.
            child.value = IsFinished(child.piece.after) ? 1e12 : Evaluate(child.piece.after);
            children.push_back(std::move(child));
        }
    }
}

}  // namespace

SearchResult SearchTask(uint8_t task, const SearchSettings& settings) {
    SearchResult result;
    result.start = StartTaskState(task, settings.baseLevel, settings.seed);
    std::vector<std::vector<Node>> depths(1);
    Node root{-1, {}, Evaluate(result.start)};
    root.piece.after = result.start;
    depths[0].push_back(std::move(root));
    for (int depth = 0; depth < settings.mostPieces; ++depth) {
        std::vector<Node> children;
        const std::vector<Node>& beam = depths.back();
        for (size_t i = 0; i < beam.size(); ++i) Expand(beam[i], int(i), children);
        std::sort(children.begin(), children.end(),
                  [](const Node& a, const Node& b) { return a.value > b.value; });
        std::vector<Node> next;
        std::unordered_set<uint64_t> seen;
        // The children come best first, so the first one with a given key is the best of its
        // duplicates. Duplicates take no place in the beam.
        for (Node& child : children) {
            if (int(next.size()) >= settings.beamWidth) break;
            if (!seen.insert(StateKey(child.piece.after)).second) continue;
            next.push_back(std::move(child));
        }
        if (next.empty()) break;
        depths.push_back(std::move(next));
        if (IsFinished(depths.back()[0].piece.after)) {
            result.finished = true;
            break;
        }
    }
    // The best node of the last depth and its ancestors, back to the start.
    int index = 0;
    // Each parent index refers to depth d - 1. Depth 0 is the start and adds no piece, so if
    // nothing could be played the list stays empty.
    for (size_t d = depths.size() - 1; d > 0; --d) {
        const Node& node = depths[d][size_t(index)];
        result.pieces.push_back(node.piece);
        index = node.parent;
    }
    std::reverse(result.pieces.begin(), result.pieces.end());
    return result;
}

}  // namespace task_check
