// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/league/league_store.h"

#include <cstdlib>

namespace {

// The schema's versions, each the statements that make it from the one before; the same for
// both databases but for the names of the types.
struct Migration {
    // Split by Statements and run one at a time, so a semicolon may stand only at the end of a
    // statement, not inside a literal.
    const char* sqlite;
    const char* postgres;
};

// Element n takes a database from version n to n + 1, so a change to the schema is a new element
// at the end and a higher kSchemaVersion. Editing an element does nothing for databases already
// past it. The entries_table index follows the ranking order that Table and RankOf use.
const Migration kMigrations[kSchemaVersion] = {
    {"CREATE TABLE submissions (id TEXT PRIMARY KEY, bytes BLOB NOT NULL, address TEXT NOT "
     "NULL, received INTEGER NOT NULL, state INTEGER NOT NULL, lease_until INTEGER NOT NULL "
     "DEFAULT 0, refusal TEXT NOT NULL DEFAULT '', reasons TEXT NOT NULL DEFAULT '', program "
     "TEXT NOT NULL DEFAULT '', recorded INTEGER NOT NULL DEFAULT 0);"
     "CREATE INDEX submissions_queue ON submissions (state, received);"
     "CREATE TABLE entries (id TEXT PRIMARY KEY REFERENCES submissions (id), mode INTEGER NOT "
     "NULL, name TEXT NOT NULL, score INTEGER NOT NULL, killed INTEGER NOT NULL, lines INTEGER "
     "NOT NULL, played INTEGER NOT NULL, program TEXT NOT NULL);"
     "CREATE INDEX entries_table ON entries (mode, score DESC, played, id);"
     "CREATE INDEX entries_name ON entries (name);",
     "CREATE TABLE submissions (id TEXT PRIMARY KEY, bytes BYTEA NOT NULL, address TEXT NOT "
     "NULL, received BIGINT NOT NULL, state INTEGER NOT NULL, lease_until BIGINT NOT NULL "
     "DEFAULT 0, refusal TEXT NOT NULL DEFAULT '', reasons TEXT NOT NULL DEFAULT '', program "
     "TEXT NOT NULL DEFAULT '', recorded BIGINT NOT NULL DEFAULT 0);"
     "CREATE INDEX submissions_queue ON submissions (state, received);"
     "CREATE TABLE entries (id TEXT PRIMARY KEY REFERENCES submissions (id), mode INTEGER NOT "
     "NULL, name TEXT NOT NULL, score BIGINT NOT NULL, killed INTEGER NOT NULL, lines INTEGER "
     "NOT NULL, played BIGINT NOT NULL, program TEXT NOT NULL);"
     "CREATE INDEX entries_table ON entries (mode, score DESC, played, id);"
     "CREATE INDEX entries_name ON entries (name);"},
};

// The order is a contract: RowOf reads these columns by position, and Finish binds its eight
// values in the same order.
constexpr char kRowColumns[] = "id, mode, name, score, killed, lines, played, program";
// Entries ranked before the entry of mode $1, score $2, played $3, id $4.
constexpr char kAhead[] =
    "SELECT COUNT(*) FROM entries WHERE mode = $1 AND (score > $2 OR (score = $2 AND "
    "(played < $3 OR (played = $3 AND id < $4))))";

// Database values arrive as text. Text with no leading number gives 0, and one out of range gives
// the nearest limit, as strtoll does.
long long Whole(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

// The statements of one text, split at its semicolons (the schema's text holds no others).
std::vector<std::string> Statements(const char* text) {
    // "A;B;" gives "A" and "B", without their semicolons. A last statement lacking one is kept as
    // well.
    std::vector<std::string> statements;
    std::string statement;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c != ';') {
            statement += *c;
            continue;
        }
        statements.push_back(statement);
        statement.clear();
    }
    if (!statement.empty()) statements.push_back(statement);
    return statements;
}

// Expects the columns of kRowColumns. The rank is no column, so the caller fills it in.
TableRow RowOf(const SqlRow& row) {
    TableRow entry;
    entry.id = row[0];
    entry.game.mode = static_cast<int>(Whole(row[1]));
    entry.game.name = row[2];
    entry.game.score = Whole(row[3]);
    entry.game.killed = static_cast<uint32_t>(Whole(row[4]));
    entry.game.lines = static_cast<uint32_t>(Whole(row[5]));
    entry.played = static_cast<uint64_t>(Whole(row[6]));
    entry.program = row[7];
    return entry;
}

// The rank is the number of entries ahead plus one: with two ahead it is 3. Between equal scores
// the lower played goes first, then the lower id, so no two entries of a mode share a rank. Table
// sorts by the same rule; the two must change together, or a submission's rank would differ from
// its place in the table.
bool RankOf(SqlSession& session, const TableRow& row, int64_t* rank, std::string* error) {
    std::vector<SqlRow> rows;
    if (!session.Run(kAhead,
                     {Number(row.game.mode), Number(row.game.score),
                      Number(static_cast<long long>(row.played)), Text(row.id)},
                     &rows, error)) {
        return false;
    }
    *rank = Whole(rows.at(0).at(0)) + 1;
    return true;
}

// Undoes Joined: "a\nb" gives "a" and "b". Empty text gives no lines at all, not one empty line,
// so a verdict without reasons reads back without any.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Puts the reasons in one column, a line feed between them and none at the end. A reason that
// itself held a line feed would come back as two.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

// The submission `id` with its verdict and, for a verified one, its entry and rank.
bool Load(SqlSession& session, const std::string& id, Submission* submission, bool* found,
          std::string* error) {
    std::vector<SqlRow> rows;
    // Runs in the caller's transaction, as do the queries below, so Enqueue can decide on what it
    // finds here before it writes.
    if (!session.Run("SELECT state, refusal, reasons, program, recorded FROM submissions "
                     "WHERE id = $1",
                     {Text(id)}, &rows, error)) {
        return false;
    }
    *found = !rows.empty();
    // An unknown id is a success with found false; a false return is kept for database errors. The
    // submission is left as the caller had it.
    if (!*found) return true;
    *submission = {};
    submission->id = id;
    submission->state = static_cast<SubmissionState>(Whole(rows[0][0]));
    Verdict& verdict = submission->verdict;
    RefusalFromName(rows[0][1], &verdict.refusal);
    verdict.reasons = Lines(rows[0][2]);
    verdict.program = rows[0][3];
    verdict.recorded = static_cast<uint64_t>(Whole(rows[0][4]));
    // Only a verified submission has an entry, so for the others the rank and the game stay at
    // their defaults.
    if (submission->state != SubmissionState::kVerified) return true;
    rows.clear();
    if (!session.Run(std::string("SELECT ") + kRowColumns + " FROM entries WHERE id = $1",
                     {Text(id)}, &rows, error)) {
        return false;
    }
    if (rows.empty()) return true;
    const TableRow row = RowOf(rows[0]);
    verdict.game = row.game;
    // Worked out at each reading and stored nowhere, since a later entry can push this one down.
    return RankOf(session, row, &submission->rank, error);
}

}  // namespace

LeagueStore::LeagueStore(std::unique_ptr<SqlDatabase> database) : database_(std::move(database)) {}

// Everything happens in one transaction, so a failed step leaves the version as it was. On
// PostgreSQL the lock is bound to the transaction too and is released when it ends, whether by
// commit or rollback.
bool LeagueStore::Migrate(std::string* error) {
    const bool postgres = database_->Dialect() == SqlDialect::kPostgres;
    return database_->Transaction(
        [postgres](SqlSession& session, std::string* why) {
            // Servers starting together take turns; the first upgrades, the others see it done.
            if (postgres &&
                !session.Run("SELECT pg_advisory_xact_lock(5845372)", {}, nullptr, why)) {
                return false;
            }
            std::vector<SqlRow> rows;
            if (!session.Run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT "
                             "NULL)",
                             {}, nullptr, why) ||
                !session.Run("SELECT version FROM schema_version", {}, &rows, why)) {
                return false;
            }
            // No row means a new database, version 0, which gets each migration from the first on.
            const long long version = rows.empty() ? 0 : Whole(rows[0][0]);
            // Tables made by a newer server may have a shape these queries do not know, so this
            // one declines to start.
            if (version > kSchemaVersion) {
                *why = "the database has schema version " + std::to_string(version) +
                       ", newer than this server's " + std::to_string(kSchemaVersion);
                return false;
            }
            // At version 0 the first step is kMigrations[0]. At kSchemaVersion the loop does
            // nothing, which makes a second run harmless.
            for (long long step = version; step < kSchemaVersion; ++step) {
                const Migration& migration = kMigrations[step];
                for (const std::string& sql :
                     Statements(postgres ? migration.postgres : migration.sqlite)) {
                    if (!session.Run(sql, {}, nullptr, why)) return false;
                }
            }
            // Delete and insert, not update, so the table ends with exactly one row even when it
            // was empty.
            return session.Run("DELETE FROM schema_version", {}, nullptr, why) &&
                   session.Run("INSERT INTO schema_version (version) VALUES ($1)",
                               {Number(kSchemaVersion)}, nullptr, why);
        },
        error);
}

// Takes back every claim whatever its lease, so it must run before this server verifies anything,
// and only where no other server uses the database. LeagueService::Open calls it for SQLite alone.
bool LeagueStore::RequeueOwnClaims(std::string* error) {
    return database_->Transaction(
        [](SqlSession& session, std::string* why) {
            return session.Run(
                "UPDATE submissions SET state = $1, lease_until = 0 WHERE state "
                "= $2",
                {Number(static_cast<int>(SubmissionState::kQueued)),
                 Number(static_cast<int>(SubmissionState::kVerifying))},
                nullptr, why);
        },
        error);
}

// Stores a new replay and claims it for the caller in one step. True means the database answered,
// and outcome says how: kQueued makes the caller responsible for verifying it, kKnown leaves that
// to another or finds it done, kQueueFull stores nothing.
bool LeagueStore::Enqueue(const std::string& id, const std::string& bytes,
                          const std::string& address, uint64_t now, uint64_t lease,
                          int64_t max_queue, Enqueued* outcome, Submission* known,
                          std::string* error) {
    return database_->Transaction(
        [&](SqlSession& session, std::string* why) {
            bool found = false;
            if (!Load(session, id, known, &found, why)) return false;
            // A proof that ran out of time or could not run says nothing of the file: sent
            // again, it is proved again.
            const bool again = found && known->state == SubmissionState::kRefused &&
                               (known->verdict.refusal == Refusal::kTimedOut ||
                                known->verdict.refusal == Refusal::kFailed);
            // Tested before the queue's length, so a known file gets its answer even when the
            // queue is full.
            if (found && !again) {
                *outcome = Enqueued::kKnown;
                return true;
            }
            int64_t depth = 0;
            std::vector<SqlRow> rows;
            // Counts the waiting and the running ones together, which relies on kQueued and
            // kVerifying being the lowest values of the state.
            if (!session.Run("SELECT COUNT(*) FROM submissions WHERE state <= $1",
                             {Number(static_cast<int>(SubmissionState::kVerifying))}, &rows, why)) {
                return false;
            }
            depth = Whole(rows.at(0).at(0));
            // With max_queue 256, a replay that finds 255 others is taken and one that finds 256
            // is not.
            if (depth >= max_queue) {
                *outcome = Enqueued::kQueueFull;
                return true;
            }
            // Taken for verification as it is queued: one commit fewer on the way.
            rows.clear();
            if (again) {
                *outcome = Enqueued::kQueued;
                // The bytes need no rewriting, as the id is made from them. The old refusal and
                // reasons are wiped so that nobody reads them beside the new state. The lease is
                // an end time: now 1000 and lease 45 store 1045.
                return session.Run(
                    "UPDATE submissions SET state = $1, lease_until = $2, "
                    "refusal = '', reasons = '' WHERE id = $3",
                    {Number(static_cast<int>(SubmissionState::kVerifying)),
                     Number(static_cast<long long>(now + lease)), Text(id)},
                    nullptr, why);
            }
            // RETURNING gives back the id only if the row went in. No row means the id appeared
            // between the look above and this insert, and the conflict clause turns that into an
            // ordinary result instead of an error.
            if (!session.Run(
                    "INSERT INTO submissions (id, bytes, address, received, state, "
                    "lease_until) VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (id) DO "
                    "NOTHING RETURNING id",
                    {Text(id), Blob(bytes), Text(address), Number(static_cast<long long>(now)),
                     Number(static_cast<int>(SubmissionState::kVerifying)),
                     Number(static_cast<long long>(now + lease))},
                    &rows, why)) {
                return false;
            }
            // Another request queued the same file a moment before: it verifies it.
            *outcome = rows.empty() ? Enqueued::kKnown : Enqueued::kQueued;
            // Just the id and the state: there is no verdict yet, and Submit reads the submission
            // again afterwards.
            known->id = id;
            known->state = SubmissionState::kVerifying;
            return true;
        },
        error);
}

bool LeagueStore::Find(const std::string& id, Submission* submission, bool* found,
                       std::string* error) {
    return database_->Transaction(
        [&](SqlSession& session, std::string* why) {
            return Load(session, id, submission, found, why);
        },
        error);
}

// Hands out the oldest submission that is queued or whose claim has run out. An empty queue is a
// success with claimed false.
bool LeagueStore::Claim(uint64_t now, uint64_t lease, std::string* claimed_id, std::string* bytes,
                        bool* claimed, std::string* error) {
    // On PostgreSQL, servers that claim at the same moment pass over each other's locked row and
    // get different ones, without waiting. SQLite has no such clause.
    const char* lock =
        database_->Dialect() == SqlDialect::kPostgres ? " FOR UPDATE SKIP LOCKED" : "";
    return database_->Transaction(
        [&](SqlSession& session, std::string* why) {
            std::vector<SqlRow> rows;
            const std::vector<SqlValue> params = {
                Number(static_cast<int>(SubmissionState::kQueued)),
                Number(static_cast<int>(SubmissionState::kVerifying)),
                Number(static_cast<long long>(now))};
            // The comparison is strict: a lease until 1045 can be taken over from 1046 on.
            const std::string which = "(state = $1 OR (state = $2 AND lease_until < $3))";
            if (!session.Run("SELECT id, bytes FROM submissions WHERE " + which +
                                 " ORDER BY received LIMIT 1" + lock,
                             params, &rows, why)) {
                return false;
            }
            *claimed = !rows.empty();
            if (!*claimed) return true;
            *claimed_id = rows[0][0];
            *bytes = rows[0][1];
            // In the same transaction as the select, so the row is marked before its lock is
            // released. From then on the new lease keeps others away.
            return session.Run("UPDATE submissions SET state = $1, lease_until = $2 WHERE id = $3",
                               {Number(static_cast<int>(SubmissionState::kVerifying)),
                                Number(static_cast<long long>(now + lease)), Text(*claimed_id)},
                               nullptr, why);
        },
        error);
}

// Stores the verdict, and for a verified replay its entry in the tables. Both go in one
// transaction, so nobody reads a verified submission whose entry is still to come.
bool LeagueStore::Finish(const std::string& id, const Verdict& verdict, std::string* error) {
    const bool verified = verdict.refusal == Refusal::kNone;
    const SubmissionState state = verified ? SubmissionState::kVerified : SubmissionState::kRefused;
    return database_->Transaction(
        [&](SqlSession& session, std::string* why) {
            // The state in the WHERE matters when a lease ran out and two servers verified the
            // same replay: the first verdict moves the row out of kVerifying, and the later update
            // then matches nothing.
            if (!session.Run("UPDATE submissions SET state = $1, lease_until = 0, refusal = $2, "
                             "reasons = $3, program = $4, recorded = $5 WHERE id = $6 AND "
                             "state = $7",
                             {Number(static_cast<int>(state)), Text(RefusalName(verdict.refusal)),
                              Text(Joined(verdict.reasons)), Text(verdict.program),
                              Number(static_cast<long long>(verdict.recorded)), Text(id),
                              Number(static_cast<int>(SubmissionState::kVerifying))},
                             nullptr, why)) {
                return false;
            }
            if (!verified) return true;
            const LeagueGame& game = verdict.game;
            // The played column takes the verdict's recorded time, which is what settles equal
            // scores. A second insert for the same id is dropped, so one replay never has two
            // entries.
            return session.Run(
                std::string("INSERT INTO entries (") + kRowColumns +
                    ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (id) "
                    "DO NOTHING",
                {Text(id), Number(game.mode), Text(game.name), Number(game.score),
                 Number(game.killed), Number(game.lines),
                 Number(static_cast<long long>(verdict.recorded)), Text(verdict.program)},
                nullptr, why);
        },
        error);
}

// Writes four numbers, indexed by the value of the state; the array must have room for them.
bool LeagueStore::Counts(int64_t counts[4], std::string* error) {
    return database_->Transaction(
        [&](SqlSession& session, std::string* why) {
            std::vector<SqlRow> rows;
            if (!session.Run("SELECT state, COUNT(*) FROM submissions GROUP BY state", {}, &rows,
                             why)) {
                return false;
            }
            // The grouping gives no row for a state without submissions, so the zeros have to be
            // there first.
            for (int state = 0; state < 4; ++state) counts[state] = 0;
            for (const SqlRow& row : rows) {
                const long long state = Whole(row.at(0));
                // A value outside the four is passed over, as it would write beyond the array.
                if (state >= 0 && state < 4) counts[state] = Whole(row.at(1));
            }
            return true;
        },
        error);
}

// Gives one page and the size of the whole table. An offset past the end gives no rows, with the
// total still right.
bool LeagueStore::Table(int mode, int64_t offset, int64_t limit, std::vector<TableRow>* rows,
                        int64_t* total, std::string* error) {
    return database_->Transaction(
        [&](SqlSession& session, std::string* why) {
            std::vector<SqlRow> found;
            if (!session.Run("SELECT COUNT(*) FROM entries WHERE mode = $1", {Number(mode)}, &found,
                             why)) {
                return false;
            }
            *total = Whole(found.at(0).at(0));
            found.clear();
            if (!session.Run(std::string("SELECT ") + kRowColumns +
                                 " FROM entries WHERE mode = $1 ORDER BY score DESC, played, "
                                 "id LIMIT $2 OFFSET $3",
                             {Number(mode), Number(limit), Number(offset)}, &found, why)) {
                return false;
            }
            rows->clear();
            for (const SqlRow& row : found) {
                rows->push_back(RowOf(row));
                // The row is already in the list, so its size is the place on the page: with
                // offset 50 the first row gets 50 + 1 = 51. No rank query is needed, because the
                // sort above is the ranking itself.
                rows->back().rank = offset + static_cast<int64_t>(rows->size());
            }
            return true;
        },
        error);
}

// The name must match exactly, and the entries come from all modes, grouped by mode with the best
// first.
bool LeagueStore::PlayerRows(const std::string& name, int64_t limit, std::vector<TableRow>* rows,
                             std::string* error) {
    return database_->Transaction(
        [&](SqlSession& session, std::string* why) {
            std::vector<SqlRow> found;
            if (!session.Run(std::string("SELECT ") + kRowColumns +
                                 " FROM entries WHERE name = $1 ORDER BY mode, score DESC, "
                                 "played, id LIMIT $2",
                             {Text(name), Number(limit)}, &found, why)) {
                return false;
            }
            rows->clear();
            for (const SqlRow& row : found) {
                rows->push_back(RowOf(row));
                // One more query for each row, since a player's rows are scattered over the tables
                // and their position here says nothing of the rank. The limit thus bounds the
                // queries as well: 100 rows take 101.
                if (!RankOf(session, rows->back(), &rows->back().rank, why)) return false;
            }
            return true;
        },
        error);
}

// Asks for the verified state in the query, so a refused or unfinished replay looks the same as an
// unknown id, and bytes is left alone.
bool LeagueStore::ReplayFile(const std::string& id, std::string* bytes, bool* found,
                             std::string* error) {
    return database_->Transaction(
        [&](SqlSession& session, std::string* why) {
            std::vector<SqlRow> rows;
            if (!session.Run("SELECT bytes FROM submissions WHERE id = $1 AND state = $2",
                             {Text(id), Number(static_cast<int>(SubmissionState::kVerified))},
                             &rows, why)) {
                return false;
            }
            *found = !rows.empty();
            if (*found) *bytes = rows[0][0];
            return true;
        },
        error);
}

// A full transaction with the simplest query: it reads no table, so it tells whether the database
// answers, not whether the schema is in place.
bool LeagueStore::Healthy(std::string* error) {
    return database_->Transaction(
        [](SqlSession& session, std::string* why) {
            return session.Run("SELECT 1", {}, nullptr, why);
        },
        error);
}
