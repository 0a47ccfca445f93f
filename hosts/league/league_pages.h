// SPDX-License-Identifier: GPL-2.0-or-later
// What the league shows: the tables as HTML pages that need no script, and the API's JSON.
// Every text from a submitted file (names, program versions, reasons) is escaped for where it
// goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/league/league_store.h"

// For HTML text and attribute values: & < > " ' as references, control bytes as '?'.
std::string HtmlEscaped(const std::string& text);
// A JSON string with its quotes; control bytes, quotes and backslashes escaped.
std::string JsonString(const std::string& text);

// "kill", "alive", "task" as a mode; -1 for anything else.
int ModeFromPath(const std::string& name);

struct TableView {
    int mode = 0;
    std::vector<TableRow> rows;
    int64_t offset = 0;
    int64_t limit = 0;
    int64_t total = 0;
};

// The front page of the tables: each mode's first rows, with links to the whole tables.
std::string TablesPage(const std::vector<TableView>& tables);
// One mode's table, a page of it, with links to the pages before and after.
std::string TablePage(const TableView& table);
// A simple page with a heading and one paragraph (errors, not found).
std::string MessagePage(const std::string& title, const std::string& text);

std::string TableJson(const TableView& table);
std::string RowsJson(const std::vector<TableRow>& rows);
// A submission's state; its verdict, and its game and rank when verified.
std::string SubmissionJson(const Submission& submission);
// A refusal before anything was stored: the kind and the reasons.
std::string RefusalJson(const Verdict& verdict);
// The same in one line of text: "rank 3 in Kill, score 34341", or the refusal and its reasons.
std::string SubmissionLine(const Submission& submission);
std::string VerdictLine(const Verdict& verdict);
// {"error": ...} for the API's other answers.
std::string ErrorJson(const std::string& message);
