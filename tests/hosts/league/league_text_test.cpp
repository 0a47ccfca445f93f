// SPDX-License-Identifier: GPL-2.0-or-later
// What the league writes from submitted text: HTML and JSON with every hostile byte escaped,
// and the verdict a verifying process hands the server, read back as it was written.
#include <gtest/gtest.h>

#include "hosts/league/address_limiter.h"
#include "hosts/league/content_id.h"
#include "hosts/league/league_pages.h"
#include "hosts/league/league_verdict.h"

namespace {

// Checks the league's text handling by calling its functions directly, with no server running.
// Submitted text goes through the HTML and JSON escapers alone and then through a whole table
// page, a verdict goes through its encoder and decoder, and the content id and the address limiter
// are held to known values. The limiter takes the time as an argument, so its test needs no
// waiting.
TEST(LeagueText, HtmlAndJsonEscapeEveryHostileByte) {
    struct Case {
        std::string text;
        std::string html;
        std::string json;
    };
    const Case cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;",
         "\"<script>alert(1)</script>\""},
        {"a\"b'c&d", "a&quot;b&#39;c&amp;d", "\"a\\\"b'c&d\""},
        {std::string("x\x01y\x7Fz\n\0", 7), "x?y?z??", "\"x\\u0001y\\u007Fz\\u000A\\u0000\""},
        {"back\\slash", "back\\slash", "\"back\\\\slash\""},
        {"Žluťoučký", "Žluťoučký", "\"Žluťoučký\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HtmlEscaped(c.text), c.html) << c.text;
        EXPECT_EQ(JsonString(c.text), c.json) << c.text;
    }
}

TEST(LeagueText, ATableRowShowsTheNameEscaped) {
    TableView view;
    TableRow row;
    row.rank = 1;
    row.id = std::string(64, 'a');
    row.game.name = "<b onmouseover='x'>";
    row.program = "kwadox2 \"1\"";
    view.rows.push_back(row);
    view.total = 1;
    view.limit = 50;
    const std::string page = TablePage(view);
    // This holds only while the page's own markup has no <b> tag with attributes.
    EXPECT_EQ(page.find("<b "), std::string::npos);
    EXPECT_NE(page.find("&lt;b onmouseover=&#39;x&#39;&gt;"), std::string::npos);
    EXPECT_NE(page.find("kwadox2 &quot;1&quot;"), std::string::npos);
    EXPECT_NE(TableJson(view).find("\"name\":\"<b onmouseover='x'>\""), std::string::npos);
}

TEST(LeagueText, AVerdictReadsBackAsWritten) {
    Verdict verdict;
    verdict.refusal = Refusal::kChangedResult;
    // The percent sign, line feed and carriage return would upset a format made of lines with %
    // escapes unless they are escaped themselves.
    verdict.reasons = {"game 1 score: 5, not 6", "100% \n\r wrong"};
    verdict.program = "kwadox2 1.0.0";
    verdict.recorded = 1799000000;
    verdict.game = {2, "Jo%\x01", -5, 65535, 7};
    Verdict read;
    ASSERT_TRUE(DecodeVerdict(EncodeVerdict(verdict), &read));
    EXPECT_EQ(read.refusal, verdict.refusal);
    EXPECT_EQ(read.reasons, verdict.reasons);
    EXPECT_EQ(read.program, verdict.program);
    EXPECT_EQ(read.recorded, verdict.recorded);
    EXPECT_EQ(read.game.mode, 2);
    EXPECT_EQ(read.game.name, verdict.game.name);
    EXPECT_EQ(read.game.score, -5);
    EXPECT_EQ(read.game.killed, 65535u);
    EXPECT_EQ(read.game.lines, 7u);
}

TEST(LeagueText, APartOfAVerdictIsNone) {
    const std::string whole = EncodeVerdict(Verdict{});
    Verdict read;
    // In turn: nothing at all, a verdict without its last four bytes, an unknown refusal, a mode
    // out of range, a % escape with one digit, and an end with no refusal before it.
    for (const std::string& text :
         {std::string(), whole.substr(0, whole.size() - 4), std::string("refusal bogus\nend\n"),
          std::string("refusal none\nmode 9\nend\n"), std::string("refusal none\nname %4\nend\n"),
          std::string("end\n")}) {
        EXPECT_FALSE(DecodeVerdict(text, &read)) << text;
    }
}

TEST(LeagueText, AnIdIsTheSha256OfTheBytes) {
    // The digests of the empty input and of "abc" are well-known SHA-256 values, written in
    // lower-case hex.
    EXPECT_EQ(ContentId(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(ContentId("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(LeagueText, AnAddressMakesItsSubmissionsAMinute) {
    AddressLimiter limiter(3);
    // Seconds 120 to 179 are one minute: three submissions use it up and 179 is refused, while
    // another address has its own count. Second 180 opens the next minute.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("127.0.0.2", 120));
    EXPECT_FALSE(limiter.Allow("127.0.0.2", 179));
    EXPECT_TRUE(limiter.Allow("127.0.0.3", 179));
    EXPECT_TRUE(limiter.Allow("127.0.0.2", 180));
    EXPECT_EQ(AddressLimiter::SecondsToNextMinute(179), 1u);
}

}  // namespace
