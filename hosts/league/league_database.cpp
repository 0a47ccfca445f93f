// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/league/league_database.h"

// Wraps statement parameters as text or raw bytes, and picks the database by the prefix of its
// address.
SqlValue Text(const std::string& text) {
    return {text, false};
}

SqlValue Number(long long number) {
    return {std::to_string(number), false};
}

SqlValue Blob(const std::string& bytes) {
    return {bytes, true};
}

std::unique_ptr<SqlDatabase> OpenSqlDatabase(const std::string& where, int connections,
                                             std::string* error) {
    // rfind from position 0 can match only at the start, so this tests a prefix.
    if (where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0) {
        return OpenPostgresDatabase(where, connections, error);
    }
    return OpenSqliteDatabase(where, error);
}
