// SPDX-License-Identifier: GPL-2.0-or-later
// PostgreSQL through libpq: a bounded set of connections, one a transaction at a time. A
// connection the server dropped (a restart) is made again on its next use.
#include <libpq-fe.h>

#include <condition_variable>
#include <mutex>

#include "hosts/league/league_database.h"

namespace {

// The OID that PQftype reports for a bytea column; TakeRows decodes those columns and copies the
// others as they are.
constexpr Oid kByteaType = 17;

class PostgresSession : public SqlSession {
  public:
    explicit PostgresSession(PGconn* connection) : connection_(connection) {}

    // Runs one statement with its parameters apart from the SQL text. Result rows are appended to
    // *rows, which is not cleared first; a null rows drops them.
    bool Run(const std::string& sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows,
             std::string* error) override {
        std::vector<const char*> values;
        std::vector<int> lengths;
        std::vector<int> formats;
        for (const SqlValue& value : params) {
            // Only pointers are kept here, so the strings in params must stay unchanged until
            // PQexecParams returns.
            values.push_back(value.bytes.c_str());
            lengths.push_back(static_cast<int>(value.bytes.size()));
            // Format 1 sends the bytes raw with the length given above, so a blob may hold NUL
            // bytes. Format 0 is text, which libpq reads up to its NUL, ignoring the length.
            formats.push_back(value.blob ? 1 : 0);
        }
        // The null types leave the server to infer each parameter's type from the statement. The
        // last 0 asks for results as text, which is why TakeRows has to unescape bytea columns.
        PGresult* result = PQexecParams(connection_, sql.c_str(), static_cast<int>(params.size()),
                                        nullptr, values.data(), lengths.data(), formats.data(), 0);
        const ExecStatusType status = PQresultStatus(result);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (!ok) {
            *error = PQresultErrorMessage(result);
            while (!error->empty() && error->back() == '\n') error->pop_back();
        } else if (rows != nullptr) {
            TakeRows(result, rows);
        }
        // Frees the memory PQgetvalue points into, so the rows must have been copied by now.
        PQclear(result);
        return ok;
    }

  private:
    static void TakeRows(PGresult* result, std::vector<SqlRow>* rows) {
        for (int i = 0; i < PQntuples(result); ++i) {
            SqlRow row;
            for (int column = 0; column < PQnfields(result); ++column) {
                // An SQL NULL comes back as an empty string here, the same as an empty value.
                const char* text = PQgetvalue(result, i, column);
                if (PQftype(result, column) != kByteaType) {
                    row.emplace_back(text, static_cast<size_t>(PQgetlength(result, i, column)));
                    continue;
                }
                size_t size = 0;
                unsigned char* bytes =
                    PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
                row.emplace_back(bytes ? reinterpret_cast<const char*>(bytes) : "",
                                 bytes ? size : 0);
                PQfreemem(bytes);
            }
            rows->push_back(std::move(row));
        }
    }

    PGconn* connection_;
};

class PostgresDatabase : public SqlDatabase {
  public:
    // Starts with one null slot for each allowed connection, and the slots are the limit. There
    // must be at least one, or Take would wait forever.
    PostgresDatabase(const std::string& uri, int connections)
        : uri_(uri), free_(static_cast<size_t>(connections), nullptr) {}

    // Closes just the connections in free_, so no transaction may still be running.
    ~PostgresDatabase() override {
        for (PGconn* connection : free_) {
            if (connection != nullptr) PQfinish(connection);
        }
    }

    SqlDialect Dialect() const override { return SqlDialect::kPostgres; }

    // Holds one connection from BEGIN to COMMIT or ROLLBACK, and waits in Take when all are in
    // use. The work must return false after a failed statement, since PostgreSQL answers a COMMIT
    // of a failed transaction by rolling it back.
    bool Transaction(const std::function<bool(SqlSession&, std::string*)>& work,
                     std::string* error) override {
        PGconn* connection = Take(error);
        if (connection == nullptr) return false;
        std::string ignored;
        bool ok = PostgresSession(connection).Run("BEGIN", {}, nullptr, error);
        // A connection the server dropped (it restarted) fails at its first statement, with
        // nothing done yet: once more on a new one.
        if (!ok && PQstatus(connection) != CONNECTION_OK) {
            // Only BEGIN is tried again; once work has started, a lost connection fails the
            // transaction, so work never runs twice in one call.
            PQreset(connection);
            ok = PQstatus(connection) == CONNECTION_OK &&
                 PostgresSession(connection).Run("BEGIN", {}, nullptr, error);
        }
        PostgresSession session(connection);
        if (ok && !work(session, error)) {
            // The rollback's own error goes to ignored, so the caller still sees the one work
            // reported.
            session.Run("ROLLBACK", {}, nullptr, &ignored);
            ok = false;
        } else if (ok && !session.Run("COMMIT", {}, nullptr, error)) {
            ok = false;
        }
        // Given back even when broken: Take checks its status and replaces it.
        Give(connection);
        return ok;
    }

    // The first connection, made now, so that a wrong address shows at start-up.
    bool Check(std::string* error) {
        PGconn* connection = Take(error);
        if (connection == nullptr) return false;
        Give(connection);
        return true;
    }

  private:
    // Removes a slot from free_, which the caller must return through Give. On failure the slot is
    // already back and the result is null.
    PGconn* Take(std::string* error) {
        PGconn* connection = nullptr;
        {
            std::unique_lock<std::mutex> hold(mutex_);
            freed_.wait(hold, [this] { return !free_.empty(); });
            // Takes the slot given back last, so a live connection is reused before a null slot is
            // filled. With 4 slots and one transaction at a time, a single connection is made.
            connection = free_.back();
            free_.pop_back();
        }
        if (connection != nullptr && PQstatus(connection) != CONNECTION_OK) {
            PQfinish(connection);
            connection = nullptr;
        }
        // Connecting can be slow, so it happens after the lock is released and other threads can
        // still take and give slots.
        if (connection == nullptr) connection = PQconnectdb(uri_.c_str());
        if (PQstatus(connection) == CONNECTION_OK) return connection;
        *error = PQerrorMessage(connection);
        while (!error->empty() && error->back() == '\n') error->pop_back();
        PQfinish(connection);
        // Returns the slot as null; without this each failed connect would shrink the pool by one,
        // until Take waited forever.
        Give(nullptr);
        return nullptr;
    }

    void Give(PGconn* connection) {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            free_.push_back(connection);
        }
        // One slot came free, so waking one waiter is enough.
        freed_.notify_one();
    }

    std::string uri_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<PGconn*> free_;  // null for a connection not made yet
};

}  // namespace

std::unique_ptr<SqlDatabase> OpenPostgresDatabase(const std::string& uri, int connections,
                                                  std::string* error) {
    auto database = std::make_unique<PostgresDatabase>(uri, connections);
    if (!database->Check(error)) return nullptr;
    return database;
}
