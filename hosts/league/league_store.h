// SPDX-License-Identifier: GPL-2.0-or-later
// The league's records in its database: each submitted file under the SHA-256 of its bytes,
// queued until a verifier has played it, then verified (with its entry in its mode's table) or
// refused (with the reasons). The schema is versioned; Migrate brings a database of any older
// version up to this one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/league/league_database.h"
#include "hosts/league/league_verdict.h"

enum class SubmissionState : uint8_t { kQueued, kVerifying, kVerified, kRefused };

struct Submission {
    std::string id;
    SubmissionState state = SubmissionState::kQueued;
    Verdict verdict;   // when verified or refused
    int64_t rank = 0;  // when verified: its place in its mode's table, from 1
};

struct TableRow {
    int64_t rank = 0;
    std::string id;
    LeagueGame game;
    uint64_t played = 0;
    std::string program;
};

enum class Enqueued : uint8_t { kQueued, kKnown, kQueueFull };

constexpr int kSchemaVersion = 1;

class LeagueStore {
  public:
    explicit LeagueStore(std::unique_ptr<SqlDatabase> database);

    // Creates or upgrades the schema; several servers starting at once upgrade it once.
    bool Migrate(std::string* error);
    // One process on its own database file: what it had claimed when it stopped is queued
    // again. (Servers sharing a database leave that to the claims' leases.)
    bool RequeueOwnClaims(std::string* error);

    // Queues the bytes under `id`, claimed by the caller for verification until
    // `now + lease`, unless the id is known (then `known` is its submission; one refused
    // because its proof timed out or failed is queued again) or `max_queue` submissions are
    // already waiting. Committed when it returns kQueued.
    bool Enqueue(const std::string& id, const std::string& bytes, const std::string& address,
                 uint64_t now, uint64_t lease, int64_t max_queue, Enqueued* outcome,
                 Submission* known, std::string* error);
    bool Find(const std::string& id, Submission* submission, bool* found, std::string* error);

    // Takes the oldest queued submission, or one whose claim's lease ran out, for
    // verification until `now + lease`. `claimed` false when there is none to take.
    bool Claim(uint64_t now, uint64_t lease, std::string* claimed_id, std::string* bytes,
               bool* claimed, std::string* error);
    // Records the verdict of a claimed submission and, when verified, its entry.
    bool Finish(const std::string& id, const Verdict& verdict, std::string* error);

    // How many submissions are in each state.
    bool Counts(int64_t counts[4], std::string* error);
    // A mode's table, best first (higher score; an equal score: the earlier game).
    bool Table(int mode, int64_t offset, int64_t limit, std::vector<TableRow>* rows, int64_t* total,
               std::string* error);
    // Every entry of the name, best first, with its rank in its mode's table.
    bool PlayerRows(const std::string& name, int64_t limit, std::vector<TableRow>* rows,
                    std::string* error);
    // A verified submission's file.
    bool ReplayFile(const std::string& id, std::string* bytes, bool* found, std::string* error);
    bool Healthy(std::string* error);

  private:
    std::unique_ptr<SqlDatabase> database_;
};
