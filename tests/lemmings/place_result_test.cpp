// SPDX-License-Identifier: GPL-2.0-or-later
// Entering a game's result into its best-five table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lemmings/score_tables.h"
#include "tests/support/score_fixture.h"

namespace {

// Checks PlaceResult by filling a table, offering it one candidate and comparing the returned row
// and the names left behind. Table labels its rows row0, row1 and so on, so that Names can show
// which rows moved down and which one fell off the end. The first test walks through a list of
// scores; the other two change a score without its check value and expect it to count as zero.
ScoreTable Table(const std::vector<int32_t>& scores) {
    ScoreTable table;
    // The index is not checked, so the list must hold at least kTableRows scores.
    for (uint8_t i = 0; i < kTableRows; ++i) {
        const std::string name = "row" + std::to_string(i);
        table.rows[i] = ScoreRow(name.c_str(), scores[i], uint16_t(i), uint16_t(10 * i));
    }
    return table;
}

std::vector<std::string> Names(const ScoreTable& table) {
    std::vector<std::string> names;
    for (const ScoreEntry& row : table.rows) names.emplace_back(row.name);
    return names;
}

struct PlaceCase {
    const char* what;
    std::vector<int32_t> scores;
    int32_t candidate;
    uint8_t row;  // where it goes, or kNotPlaced
};

}  // namespace

TEST(PlaceResult, GoesAboveTheFirstRowItBeatsAndEqualScoresStayAhead) {
    const std::vector<PlaceCase> cases = {
        {"best of all", {500, 400, 300, 200, 100}, 501, 0},
        {"equal to the best goes second", {500, 400, 300, 200, 100}, 500, 1},
        {"between rows", {500, 400, 300, 200, 100}, 350, 2},
        {"just above the fifth", {500, 400, 300, 200, 100}, 101, 4},
        {"equal to the fifth is not entered", {500, 400, 300, 200, 100}, 100, kNotPlaced},
        {"below every row", {500, 400, 300, 200, 100}, -7, kNotPlaced},
        {"an empty table takes no zero", {0, 0, 0, 0, 0}, 0, kNotPlaced},
        {"an empty table takes no negative score", {0, 0, 0, 0, 0}, -1745, kNotPlaced},
        {"negative rows take a smaller loss", {-10, -20, -30, -40, -50}, -25, 2},
        {"signed comparison at the extremes",
         {2147483647, 0, -1, -2, -2147483647 - 1},
         -2147483647,
         4},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScoreTable table = Table(c.scores);
        // PlaceResult changes the table in place, so the old order has to be kept for the
        // comparison.
        const ScoreTable before = table;
        ScoreEntry candidate = ScoreRow("new", c.candidate, 7, 70);
        const uint8_t row = PlaceResult(table, candidate);
        EXPECT_EQ(row, c.row);
        std::vector<std::string> expected = Names(before);
        // Only a value below kNotPlaced is a row index. For row 2 the expected names become row0,
        // row1, new, row2, row3: the insertion pushes row4 out.
        if (c.row < kNotPlaced) {
            expected.insert(expected.begin() + c.row, "new");
            expected.pop_back();
            EXPECT_EQ(table.rows[c.row].score, c.candidate);
            EXPECT_EQ(table.rows[c.row].check, candidate.check);
            EXPECT_EQ(table.rows[c.row].killed, 7);
            EXPECT_EQ(table.rows[c.row].lines, 70);
        }
        EXPECT_EQ(Names(table), expected);
    }
}

TEST(PlaceResult, ARowWhoseCheckValueFailsCountsAsZero) {
    ScoreTable table = Table({900, 800, 700, 600, 500});
    table.rows[1].score = 850;  // altered behind its check value
    ScoreEntry candidate = ScoreRow("new", 10);
    // Row 1 counts as 0, so 10 stops there although 700 further down is larger.
    EXPECT_EQ(PlaceResult(table, candidate), 1);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"row0", "new", "row1", "row2", "row3"}));
    // The damaged row has moved down one place and holds a zero that matches its check value.
    EXPECT_EQ(table.rows[2].score, 0);
    EXPECT_EQ(table.rows[2].check, ScoreCheckValue(0));
}

TEST(PlaceResult, ACandidateWhoseCheckValueFailsCountsAsZero) {
    ScoreTable table = Table({0, 0, 0, 0, 0});
    ScoreEntry candidate = ScoreRow("new", 5000);
    candidate.score = 9000;
    // Both 5000 and 9000 would take row 0; only a score counted as zero fails to beat the zeros.
    EXPECT_EQ(PlaceResult(table, candidate), kNotPlaced);
}
