// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/league/league_pages.h"

#include <cstdio>
#include <ctime>

namespace {

// Builds the league's HTML pages, JSON and one-line texts as strings, keeping no state between
// calls. A page opens with Head, adds its content, often through TableHtml, and closes the body
// itself. JSON objects are put together from RowJson, ReasonsJson and JsonString. Text from a
// submission is escaped where it is inserted, by the rules of that format, so callers pass it in
// plain.
constexpr char kStyle[] =
    "body{font-family:sans-serif;margin:2em auto;max-width:60em;padding:0 1em}"
    "table{border-collapse:collapse;width:100%;margin-bottom:1.5em}"
    "th,td{padding:.25em .5em;border-bottom:1px solid #ccc;text-align:left}"
    "td.n{text-align:right;font-variant-numeric:tabular-nums}";

// Lowers only A to Z and takes no account of the locale, so "Kill" becomes "kill" in paths and
// JSON on every machine.
std::string Lower(const char* text) {
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Formats seconds since 1970 in UTC: 86400 gives "1970-01-02 00:00 UTC". Zero gives an empty cell,
// and so does a time that cannot be converted.
std::string When(uint64_t seconds) {
    if (seconds == 0) return "";
    const time_t time = static_cast<time_t>(seconds);
    tm parts;
    char text[32];
    // gmtime_r fills the local `parts`, where gmtime would share one buffer between threads.
    // strftime returns 0 when the text does not fit; a four-digit year needs 21 of the 32 bytes.
    if (!gmtime_r(&time, &parts) || !std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &parts))
        return "";
    return text;
}

// Leaves the body element open: the caller adds the content and the closing tags.
std::string Head(const std::string& title) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" +
           HtmlEscaped(title) + "</title><style>" + kStyle + "</style></head><body>\n";
}

// Inserts `text` as it stands, so the caller has to escape it. That is what lets TableHtml put a
// link in a cell.
std::string Cell(const std::string& text, bool number = false) {
    return std::string(number ? "<td class=\"n\">" : "<td>") + text + "</td>";
}

std::string TableHtml(const TableView& table) {
    const char* mode = LeagueModeName(table.mode);
    std::string html = "<table><caption>" + std::string(mode) +
                       "</caption>\n<thead><tr><th scope=\"col\">Rank</th><th "
                       "scope=\"col\">Name</th><th scope=\"col\">Score</th><th "
                       "scope=\"col\">Killed</th><th scope=\"col\">Lines</th><th "
                       "scope=\"col\">Played</th><th scope=\"col\">Version</th><th "
                       "scope=\"col\">Replay</th></tr></thead>\n<tbody>\n";
    for (const TableRow& row : table.rows) {
        // The name and the program version come from the submitted file, so both are escaped;
        // numbers and the formatted time can hold no markup.
        html += "<tr>" + Cell(std::to_string(row.rank), true) + Cell(HtmlEscaped(row.game.name)) +
                Cell(std::to_string(row.game.score), true) +
                Cell(std::to_string(row.game.killed), true) +
                Cell(std::to_string(row.game.lines), true) + Cell(When(row.played)) +
                Cell(HtmlEscaped(row.program)) +
                Cell("<a href=\"/api/v1/replays/" + row.id + "/file\" download>" + "replay</a>") +
                "</tr>\n";
    }
    // The span of 8 matches the eight header cells, so a new column changes both.
    if (table.rows.empty()) html += "<tr><td colspan=\"8\">No games yet.</td></tr>\n";
    return html + "</tbody></table>\n";
}

std::string Link(const std::string& href, const std::string& text) {
    return "<a href=\"" + HtmlEscaped(href) + "\">" + HtmlEscaped(text) + "</a>";
}

// Used for table rows and for a verified submission's entry, so both have the same fields.
// `played` stays in seconds here, unlike the text on the pages.
std::string RowJson(const TableRow& row) {
    return "{\"rank\":" + std::to_string(row.rank) + ",\"id\":" + JsonString(row.id) +
           ",\"mode\":" + JsonString(Lower(LeagueModeName(row.game.mode))) +
           ",\"name\":" + JsonString(row.game.name) +
           ",\"score\":" + std::to_string(row.game.score) +
           ",\"killed\":" + std::to_string(row.game.killed) +
           ",\"lines\":" + std::to_string(row.game.lines) +
           ",\"played\":" + std::to_string(row.played) + ",\"program\":" + JsonString(row.program) +
           ",\"replay\":" + JsonString("/api/v1/replays/" + row.id + "/file") + "}";
}

std::string ReasonsJson(const std::vector<std::string>& reasons) {
    std::string json = "[";
    for (const std::string& reason : reasons) {
        // A size above 1 means an item already follows the bracket, so a comma is due. An empty
        // list stays [].
        json += (json.size() > 1 ? "," : "") + JsonString(reason);
    }
    return json + "]";
}

// SubmissionJson indexes this by the state's value, so the order must follow SubmissionState, and
// a new state needs a name here.
const char* const kStateNames[] = {"queued", "verifying", "verified", "refused"};

}  // namespace

// Each input byte is looked at once, so the ampersand of a reference just added is not escaped
// again.
std::string HtmlEscaped(const std::string& text) {
    std::string html;
    for (const char c : text) {
        // Where char is signed, byte 0xC3 would be negative, pass as below 0x20 and turn into '?'.
        // The cast prevents that.
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '"':
                html += "&quot;";
                break;
            case '\'':
                html += "&#39;";
                break;
            default:
                // Tabs and newlines become '?' as well. Bytes from 0x80 up go through, which keeps
                // UTF-8 letters whole.
                html += byte < 0x20 || byte == 0x7F ? '?' : c;
        }
    }
    return html;
}

std::string JsonString(const std::string& text) {
    std::string json = "\"";
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04X", unsigned{byte});
            json += code;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

int ModeFromPath(const std::string& name) {
    for (int mode = 0; mode < kLeagueModeCount; ++mode) {
        // Only the lower-case form matches: "kill" finds its mode, while "Kill" ends at -1.
        if (name == Lower(LeagueModeName(mode))) return mode;
    }
    return -1;
}

std::string TablesPage(const std::vector<TableView>& tables) {
    std::string html = Head("KWADOX2 league: the best players") +
                       "<h1>The best players</h1>\n<p>Every game here was proved by replaying "
                       "it from its recorded input.</p>\n";
    for (const TableView& table : tables) {
        html += TableHtml(table);
        const std::string path = "/tables/" + Lower(LeagueModeName(table.mode));
        // The link gives `total`, the size of the whole table, and not the number of rows shown
        // above it.
        html += "<p>" +
                Link(path, "The whole " + std::string(LeagueModeName(table.mode)) + " table (" +
                               std::to_string(table.total) + " games)") +
                "</p>\n";
    }
    return html + "</body></html>\n";
}

std::string TablePage(const TableView& table) {
    const std::string mode = LeagueModeName(table.mode);
    std::string html = Head("KWADOX2 league: " + mode) + "<h1>" + mode + "</h1>\n" + "<p>" +
                       Link("/tables", "All tables") + "</p>\n" + TableHtml(table);
    const std::string path = "/tables/" + Lower(mode.c_str()) + "?offset=";
    std::string pages;
    if (table.offset > 0) {
        // With a limit of 50, offset 120 links back to 70, and offset 30 links to 0 instead of
        // -20.
        const int64_t before = table.offset > table.limit ? table.offset - table.limit : 0;
        pages += Link(path + std::to_string(before), "Better games") + " ";
    }
    // Of 120 games at 50 a page, offset 50 links on to 100; there 100 + 50 is past the total and
    // the link is left out.
    if (table.offset + table.limit < table.total) {
        pages += Link(path + std::to_string(table.offset + table.limit), "Further games");
    }
    if (!pages.empty()) html += "<p>" + pages + "</p>\n";
    return html + "</body></html>\n";
}

// Escapes both arguments, so callers pass plain text.
std::string MessagePage(const std::string& title, const std::string& text) {
    return Head(title) + "<h1>" + HtmlEscaped(title) + "</h1>\n<p>" + HtmlEscaped(text) +
           "</p>\n</body></html>\n";
}

// Sends offset, limit and total with the rows, so a client can tell that more follow while offset
// + limit is below total.
std::string TableJson(const TableView& table) {
    return "{\"mode\":" + JsonString(Lower(LeagueModeName(table.mode))) +
           ",\"offset\":" + std::to_string(table.offset) +
           ",\"limit\":" + std::to_string(table.limit) +
           ",\"total\":" + std::to_string(table.total) + ",\"rows\":" + RowsJson(table.rows) + "}";
}

std::string RowsJson(const std::vector<TableRow>& rows) {
    std::string json = "[";
    for (const TableRow& row : rows) json += (json.size() > 1 ? "," : "") + RowJson(row);
    return json + "]";
}

// The id and the state are present for each submission; a verified one adds its entry, a refused
// one its refusal and reasons.
std::string SubmissionJson(const Submission& submission) {
    const Verdict& verdict = submission.verdict;
    std::string json = "{\"id\":" + JsonString(submission.id) +
                       ",\"state\":" + JsonString(kStateNames[static_cast<int>(submission.state)]);
    if (submission.state == SubmissionState::kVerified) {
        // Copies the verdict into a TableRow so that RowJson can write it; the verdict's
        // `recorded` time becomes `played`.
        TableRow row;
        row.rank = submission.rank;
        row.id = submission.id;
        row.game = verdict.game;
        row.played = verdict.recorded;
        row.program = verdict.program;
        json += ",\"entry\":" + RowJson(row);
    } else if (submission.state == SubmissionState::kRefused) {
        json += ",\"refusal\":" + JsonString(RefusalName(verdict.refusal)) +
                ",\"reasons\":" + ReasonsJson(verdict.reasons);
    }
    return json + "}";
}

// Uses the same refusal fields as SubmissionJson, but has no id to give.
std::string RefusalJson(const Verdict& verdict) {
    return "{\"state\":\"refused\",\"refusal\":" + JsonString(RefusalName(verdict.refusal)) +
           ",\"reasons\":" + ReasonsJson(verdict.reasons) + "}";
}

std::string SubmissionLine(const Submission& submission) {
    switch (submission.state) {
        case SubmissionState::kVerified:
            return "rank " + std::to_string(submission.rank) + " in " +
                   LeagueModeName(submission.verdict.game.mode) + ", score " +
                   std::to_string(submission.verdict.game.score);
        case SubmissionState::kRefused:
            return VerdictLine(submission.verdict);
        // Queued and verifying submissions both end here.
        default:
            return "taken, not verified yet";
    }
}

std::string VerdictLine(const Verdict& verdict) {
    std::string line = std::string("refused (") + RefusalName(verdict.refusal) + ")";
    for (size_t i = 0; i < verdict.reasons.size(); ++i) {
        // Two reasons a and b are joined as ": a; b"; with none the line ends at the bracket.
        line += (i == 0 ? ": " : "; ") + verdict.reasons[i];
    }
    // Runs over the finished line, so a newline inside a reason cannot split it in two.
    for (char& c : line) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return line;
}

std::string ErrorJson(const std::string& message) {
    return "{\"error\":" + JsonString(message) + "}";
}
