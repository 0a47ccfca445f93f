// SPDX-License-Identifier: GPL-2.0-or-later
// SQLite: one connection in write-ahead-log mode with full syncing, so that a committed
// transaction survives the process being killed and the machine losing power; one
// transaction at a time.
#include <sqlite3.h>

#include <mutex>

#include "hosts/league/league_database.h"

namespace {

// Runs SQL against one SQLite file behind the league's database interface. OpenSqliteDatabase
// opens the connection and sets it up; after that, work reaches it through Transaction, which
// lends the caller a short-lived session over the shared handle. A statement is prepared, bound,
// stepped and finalized within one Run call, so none stays open between calls. A mutex held for
// the whole transaction keeps two threads from mixing their statements inside one BEGIN and
// COMMIT.
class SqliteSession : public SqlSession {
  public:
    explicit SqliteSession(sqlite3* db) : db_(db) {}

    bool Run(const std::string& sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows,
             std::string* error) override {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement,
                               nullptr) != SQLITE_OK) {
            *error = sqlite3_errmsg(db_);
            return false;
        }
        // A failed bind skips the stepping. Both copy the error text before the finalize below,
        // which can replace the connection's last message.
        bool ok = Bind(statement, params, error) && Step(statement, rows, error);
        sqlite3_finalize(statement);
        return ok;
    }

  private:
    bool Bind(sqlite3_stmt* statement, const std::vector<SqlValue>& params, std::string* error) {
        for (size_t i = 0; i < params.size(); ++i) {
            const SqlValue& value = params[i];
            // By name: SQLite numbers "$N" parameters in the order they first appear.
            const int index =
                sqlite3_bind_parameter_index(statement, ("$" + std::to_string(i + 1)).c_str());
            // A value the statement does not name is passed over. In "VALUES ($2, $1)" the name
            // "$2" has index 1, so params[1] is bound there and params[0] at index 2.
            if (index == 0) continue;
            const int size = static_cast<int>(value.bytes.size());
            const int status = value.blob ? sqlite3_bind_blob(statement, index, value.bytes.data(),
                                                              size, SQLITE_TRANSIENT)
                                          : sqlite3_bind_text(statement, index, value.bytes.data(),
                                                              size, SQLITE_TRANSIENT);
            if (status != SQLITE_OK) {
                *error = sqlite3_errmsg(db_);
                return false;
            }
        }
        return true;
    }

    bool Step(sqlite3_stmt* statement, std::vector<SqlRow>* rows, std::string* error) {
        for (;;) {
            const int status = sqlite3_step(statement);
            if (status == SQLITE_DONE) return true;
            if (status != SQLITE_ROW) {
                *error = sqlite3_errmsg(db_);
                return false;
            }
            if (rows == nullptr) continue;
            SqlRow row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                // The pointer is fetched before the length, and the bytes are copied at once
                // because the next step invalidates them. A NULL column and an empty one both come
                // out empty.
                const void* bytes = sqlite3_column_blob(statement, column);
                const int size = sqlite3_column_bytes(statement, column);
                row.emplace_back(bytes ? static_cast<const char*>(bytes) : "",
                                 static_cast<size_t>(size));
            }
            rows->push_back(std::move(row));
        }
    }

    sqlite3* db_;
};

class SqliteDatabase : public SqlDatabase {
  public:
    ~SqliteDatabase() override { sqlite3_close(db_); }

    bool Open(const std::string& path, std::string* error) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            *error = db_ ? sqlite3_errmsg(db_) : "out of memory";
            return false;
        }
        // Waits up to five seconds for a lock another connection holds instead of failing at once.
        sqlite3_busy_timeout(db_, 5000);
        // The sync level and foreign key checks belong to the connection, not to the file, so they
        // are set again at every open.
        SqliteSession session(db_);
        return session.Run("PRAGMA journal_mode=WAL", {}, nullptr, error) &&
               session.Run("PRAGMA synchronous=FULL", {}, nullptr, error) &&
               session.Run("PRAGMA foreign_keys=ON", {}, nullptr, error);
    }

    SqlDialect Dialect() const override { return SqlDialect::kSqlite; }

    bool Transaction(const std::function<bool(SqlSession&, std::string*)>& work,
                     std::string* error) override {
        // The mutex is not recursive: `work` must use the session it is given and not call
        // Transaction on this database again.
        std::lock_guard<std::mutex> hold(mutex_);
        SqliteSession session(db_);
        // IMMEDIATE takes the write lock at the start, so a wait for another writer happens here
        // and not halfway through `work`.
        if (!session.Run("BEGIN IMMEDIATE", {}, nullptr, error)) return false;
        std::string ignored;
        if (!work(session, error)) {
            // The rollback's own message goes to `ignored`, so the caller still sees why `work`
            // failed.
            session.Run("ROLLBACK", {}, nullptr, &ignored);
            return false;
        }
        if (!session.Run("COMMIT", {}, nullptr, error)) {
            // A commit can fail and leave the transaction open; the next BEGIN on this connection
            // would then be refused.
            session.Run("ROLLBACK", {}, nullptr, &ignored);
            return false;
        }
        return true;
    }

  private:
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

}  // namespace

std::unique_ptr<SqlDatabase> OpenSqliteDatabase(const std::string& path, std::string* error) {
    auto database = std::make_unique<SqliteDatabase>();
    if (!database->Open(path, error)) return nullptr;
    return database;
}
