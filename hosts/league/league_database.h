// SPDX-License-Identifier: GPL-2.0-or-later
// The league's two databases behind one small seam: statements with numbered parameters ($1,
// $2, ...) run in transactions, each row's values as text (blobs as their bytes). SQLite in a
// file for one machine; PostgreSQL for several servers sharing one league.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SqlValue {
    std::string bytes;
    bool blob = false;
};
using SqlRow = std::vector<std::string>;

SqlValue Text(const std::string& text);
SqlValue Number(long long number);
SqlValue Blob(const std::string& bytes);

// One transaction's connection.
class SqlSession {
  public:
    virtual ~SqlSession() = default;
    // Runs one statement; its rows (if any) into `rows`. False with the database's message.
    virtual bool Run(const std::string& sql, const std::vector<SqlValue>& params,
                     std::vector<SqlRow>* rows, std::string* error) = 0;
};

enum class SqlDialect { kSqlite, kPostgres };

class SqlDatabase {
  public:
    virtual ~SqlDatabase() = default;
    virtual SqlDialect Dialect() const = 0;
    // Runs `work` in one transaction, committed when it returns true (and rolled back when
    // it returns false or the commit fails). False with the reason when it was not committed.
    virtual bool Transaction(const std::function<bool(SqlSession&, std::string*)>& work,
                             std::string* error) = 0;
};

// "postgresql://..." or "postgres://..." (a libpq connection URI) opens PostgreSQL with up to
// `connections` connections; anything else is an SQLite file, made when missing.
std::unique_ptr<SqlDatabase> OpenSqlDatabase(const std::string& where, int connections,
                                             std::string* error);

// The two databases OpenSqlDatabase chooses from.
std::unique_ptr<SqlDatabase> OpenSqliteDatabase(const std::string& path, std::string* error);
std::unique_ptr<SqlDatabase> OpenPostgresDatabase(const std::string& uri, int connections,
                                                  std::string* error);
