// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/league/league_server.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>

#include "hosts/league/address_limiter.h"
#include "hosts/league/content_id.h"
#include "hosts/league/league_pages.h"
#include "hosts/league/league_store.h"
#include "hosts/league/replay_inspection.h"
#include "hosts/league/verifier_pool.h"

namespace {

// Rows of each table on the page that shows them all together.
constexpr int64_t kFrontRows = 10;
// Rows of one table's page, and what the JSON table gives when the query names no limit.
constexpr int64_t kPageRows = 50;
// Caps both the limit of a table query and the rows of one player. The text of the 400 answer in
// TableApi names this number too, so the two change together.
constexpr int64_t kMaxApiRows = 100;
// Counted in bytes, not characters: a name of 200 two-byte UTF-8 letters is 400 bytes and is
// turned down. PlayerApi's error text repeats the number.
constexpr size_t kMaxNameBytes = 256;
constexpr char kJson[] = "application/json";
constexpr char kStoreFailed[] = "the league's database is not available; try again shortly";
constexpr char kHtml[] = "text/html; charset=utf-8";
// How often a request waiting for another's verification looks at the database.
constexpr auto kPollInterval = std::chrono::milliseconds(50);

// Seconds since the epoch, the unit of the leases and of the received times this server stores.
uint64_t Now() {
    return static_cast<uint64_t>(std::time(nullptr));
}

// The access log: one line a request in the Common Log Format (the path without its query,
// control bytes and quotes shown as '?').
class AccessLog {
  public:
    // An empty path counts as success and leaves file_ null, which Write takes as standard error.
    // Append mode keeps the lines of earlier runs.
    bool Open(const std::string& path) {
        if (path.empty()) return true;
        file_ = std::fopen(path.c_str(), "a");
        return file_ != nullptr;
    }
    // file_ is null when the log goes to stderr, which is not this class's to close.
    ~AccessLog() {
        if (file_ != nullptr) std::fclose(file_);
    }

    // Called through the logger set in Configure, from whichever server thread handled the
    // request. The address logged is the connection's peer, so behind a proxy it is the proxy's,
    // unlike the one Submit counts by.
    void Write(const httplib::Request& request, const httplib::Response& response) {
        const time_t now = std::time(nullptr);
        tm parts;
        // The dash is what the log shows when the time cannot be broken down.
        char when[40] = "-";
        if (gmtime_r(&now, &parts))
            std::strftime(when, sizeof when, "%d/%b/%Y:%H:%M:%S +0000", &parts);
        std::string target = request.path;
        for (char& c : target) {
            const unsigned char byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte >= 0x7F || c == '"') c = '?';
        }
        // Held over the print and the flush, so lines from several threads do not mix. The
        // formatting above needs no lock, as it works on locals.
        std::lock_guard<std::mutex> hold(mutex_);
        FILE* out = file_ != nullptr ? file_ : stderr;
        std::fprintf(out, "%s - - [%s] \"%s %s %s\" %d %zu\n", request.remote_addr.c_str(), when,
                     request.method.c_str(), target.c_str(), request.version.c_str(),
                     response.status, response.body.size());
        std::fflush(out);
    }

  private:
    FILE* file_ = nullptr;
    std::mutex mutex_;
};

// True for the states that carry a verdict. Submit stops waiting on them; a queued or verifying
// submission can still change.
bool Final(SubmissionState state) {
    return state == SubmissionState::kVerified || state == SubmissionState::kRefused;
}

// The request handlers and the queue's drainer around one store and one pool of verifiers. A
// submission is claimed in the database before it is verified, so the handlers, the drainer and
// other servers on the same database share the work through its rows and leases, not through
// memory here.
class League {
  public:
    // Keeps a reference to the settings and a bare pointer to the store: both must outlive this
    // object. LeagueService::Parts sees to it by declaring them before the league.
    League(const LeagueSettings& settings, LeagueStore* store)
        : settings_(settings),
          store_(store),
          limiter_(settings.per_minute),
          verifiers_(settings.verifier, settings.workers,
                     std::chrono::milliseconds(settings.verify_ms)) {}

    // Registers handlers that capture this, so the league must exist for as long as the server
    // answers requests.
    void Route(httplib::Server* server);
    // Verifies what is queued and not taken (by a server stopped on the way, or by another
    // server of the league) until Stop.
    void DrainQueue();
    // Only raises the flag; DrainQueue sees it after the verification it is in, or within about
    // one poll interval when idle.
    void Stop() { stopping_ = true; }

  private:
    // How long a claim holds: past it, a server that took a submission and stopped is taken
    // to have stopped, and another verifies it.
    uint64_t Lease() const { return static_cast<uint64_t>(settings_.verify_ms) / 1000 * 2 + 5; }

    // The answer in JSON, and `line` the same in one line of text for a client that asks for
    // text (Accept: text/plain).
    void Submit(const httplib::Request& request, httplib::Response& response, std::string* line);
    // Runs the verifier and stores its verdict. The caller must hold the claim (from Enqueue or
    // Claim), since Finish changes only a row in the verifying state. False means the verdict
    // could not be stored; a refused replay is still true.
    bool VerifyClaimed(const std::string& id, const std::string& bytes, std::string* error);
    void Answer(const Submission& submission, bool created, httplib::Response& response);
    void TablePage(const httplib::Request& request, httplib::Response& response);
    void TablesPage(httplib::Response& response);
    void TableApi(const httplib::Request& request, httplib::Response& response);
    void PlayerApi(const httplib::Request& request, httplib::Response& response);
    void SubmissionApi(const httplib::Request& request, httplib::Response& response);
    void ReplayFileApi(const httplib::Request& request, httplib::Response& response);
    void Health(httplib::Response& response);
    void StatusApi(httplib::Response& response);
    // On false the response already holds the 503, so a caller just returns.
    bool ReadTable(int mode, int64_t offset, int64_t limit, TableView* view,
                   httplib::Response& response);
    void StoreFailed(const std::string& error, httplib::Response& response);

    const LeagueSettings& settings_;
    LeagueStore* store_;
    AddressLimiter limiter_;
    VerifierPool verifiers_;
    // Set by the thread that runs Serve and read by the drainer, hence atomic.
    std::atomic<bool> stopping_{false};
};

// Sets status and JSON body together. It serves the error answers in general (400, 404, 422, 429,
// 503), not just refused replays.
void Refuse(int status, const std::string& json, httplib::Response& response) {
    response.status = status;
    response.set_content(json, kJson);
}

// A whole number of a query; `fallback` when it is absent, false when it is malformed.
bool QueryNumber(const httplib::Request& request, const char* name, int64_t fallback, int64_t max,
                 int64_t* value) {
    *value = fallback;
    // An absent parameter is no error: the fallback set above stands.
    if (!request.has_param(name)) return true;
    const std::string text = request.get_param_value(name);
    // Eighteen digits stay below the int64_t limit of about 9.22e18, so the sum below cannot
    // overflow whatever the digits are. "offset=" with nothing after it is malformed, not absent.
    if (text.empty() || text.size() > 18) return false;
    int64_t number = 0;
    for (const char c : text) {
        // Signs and spaces fail here too, so a value that passes is zero or more.
        if (c < '0' || c > '9') return false;
        // For "25": 0 * 10 + 2 = 2, then 2 * 10 + 5 = 25.
        number = number * 10 + (c - '0');
    }
    // Over the maximum is an error, not a clamp: limit=101 gets a 400, not 100 rows. The value
    // still holds the fallback then.
    if (number > max) return false;
    *value = number;
    return true;
}

void League::StoreFailed(const std::string& error, httplib::Response& response) {
    // The database's own message goes to the operator's error output; the client gets the fixed
    // text and a hint to come back in five seconds.
    std::fprintf(stderr, "kwadox2-league: database: %s\n", error.c_str());
    response.set_header("Retry-After", "5");
    Refuse(503, ErrorJson(kStoreFailed), response);
}

// Turns a submission's state into a status: 201 for a replay this request had verified, 200 for
// one verified earlier, 422 for a refused one, and 202 while no verdict is in. The body is the
// submission in each case, and Location is where a client told 202 can ask again.
void League::Answer(const Submission& submission, bool created, httplib::Response& response) {
    response.set_header("Location", "/api/v1/replays/" + submission.id);
    switch (submission.state) {
        case SubmissionState::kVerified:
            response.status = created ? 201 : 200;
            break;
        case SubmissionState::kRefused:
            response.status = 422;
            break;
        default:
            response.status = 202;
    }
    response.set_content(SubmissionJson(submission), kJson);
}

bool League::VerifyClaimed(const std::string& id, const std::string& bytes, std::string* error) {
    const Verdict verdict = verifiers_.Verify(bytes);
    return store_->Finish(id, verdict, error);
}

// Who sent the request: the peer, or behind a proxy the address the proxy put last in
// X-Forwarded-For.
std::string ClientAddress(const LeagueSettings& settings, const httplib::Request& request) {
    // The header is read only when the settings say there is a proxy: otherwise a client could
    // write any address in it and escape the limit per address.
    if (!settings.behind_proxy || !request.has_header("X-Forwarded-For")) {
        return request.remote_addr;
    }
    std::string forwarded = request.get_header_value("X-Forwarded-For");
    const size_t comma = forwarded.rfind(',');
    if (comma != std::string::npos) forwarded.erase(0, comma + 1);
    const size_t start = forwarded.find_first_not_of(' ');
    // A last entry that is empty or blank falls back to the peer. The cut at 64 characters bounds
    // what is kept in the limiter and stored with the submission.
    return start == std::string::npos ? request.remote_addr : forwarded.substr(start, 64);
}

// The checks run from cheap to dear: the address limit, the inspection of the bytes here, the
// database, and only then a verifier. Each early return sets both the response and the line, as
// Route may replace the JSON body with that line.
void League::Submit(const httplib::Request& request, httplib::Response& response,
                    std::string* line) {
    const uint64_t now = Now();
    const std::string address = ClientAddress(settings_, request);
    // Counted before the body is looked at, so malformed uploads and repeats use up the allowance
    // too.
    if (!limiter_.Allow(address, now)) {
        response.set_header("Retry-After",
                            std::to_string(AddressLimiter::SecondsToNextMinute(now)));
        *line = "more than " + std::to_string(settings_.per_minute) +
                " submissions a minute from this address; try again in a minute";
        Refuse(429, ErrorJson(*line), response);
        return;
    }
    Replay replay;
    // The longest game allowed is handed over in ticks of kPitClock: 180 minutes make 180 * 60 =
    // 10800 seconds, times the clock's rate.
    const Verdict inspected =
        InspectReplay(reinterpret_cast<const uint8_t*>(request.body.data()), request.body.size(),
                      settings_.version, settings_.max_play_minutes * 60 * kPitClock, &replay);
    // Answered without touching the database, so a replay refused here has no id to look up later.
    if (inspected.refusal != Refusal::kNone) {
        *line = VerdictLine(inspected);
        Refuse(422, RefusalJson(inspected), response);
        return;
    }
    // The id is made from the body alone, so the same file sent twice, by anyone, meets the same
    // row.
    const std::string id = ContentId(request.body);
    Enqueued outcome = Enqueued::kQueued;
    Submission submission;
    std::string error;
    // The lease goes along because Enqueue both stores and claims. With verify_ms at 20000,
    // Lease() is 20000 / 1000 * 2 + 5 = 45 seconds; the division comes first, so 1500 ms gives 1 *
    // 2 + 5 = 7.
    if (!store_->Enqueue(id, request.body, address, now, Lease(), settings_.max_queue, &outcome,
                         &submission, &error)) {
        *line = kStoreFailed;
        StoreFailed(error, response);
        return;
    }
    // Nothing was stored, so the client has to send the file again.
    if (outcome == Enqueued::kQueueFull) {
        response.set_header("Retry-After", "10");
        *line = "the league's verification queue is full; try again shortly";
        Refuse(429, ErrorJson(*line), response);
        return;
    }
    const bool created = outcome == Enqueued::kQueued;
    // Only the request that got the claim verifies, on its own thread. For a known file this step
    // is skipped and the loop below waits for the verdict of whoever holds it.
    if (created && !VerifyClaimed(id, request.body, &error)) {
        *line = kStoreFailed;
        StoreFailed(error, response);
        return;
    }
    // Another request or server verifies it: its verdict, when it comes in time.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(settings_.verify_ms) + std::chrono::seconds(5);
    bool found = false;
    for (;;) {
        // Needed even after verifying here: the submission so far lacks the new verdict and the
        // rank, which Find reads from the database. In that case the first pass already finds a
        // final state and does not sleep.
        if (!store_->Find(id, &submission, &found, &error)) {
            *line = kStoreFailed;
            StoreFailed(error, response);
            return;
        }
        // With the default 20000 ms the wait ends after 25 seconds at the latest, give or take one
        // poll. The submission is then still unfinished and Answer gives 202.
        if (!found || Final(submission.state) || std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(kPollInterval);
    }
    *line = SubmissionLine(submission);
    Answer(submission, created, response);
}

// Records mode, offset and limit in the view along with the rows, so the page and JSON writers
// have what they need from one object.
bool League::ReadTable(int mode, int64_t offset, int64_t limit, TableView* view,
                       httplib::Response& response) {
    view->mode = mode;
    view->offset = offset;
    view->limit = limit;
    std::string error;
    if (!store_->Table(mode, offset, limit, &view->rows, &view->total, &error)) {
        StoreFailed(error, response);
        return false;
    }
    return true;
}

void League::TablesPage(httplib::Response& response) {
    std::vector<TableView> tables(kLeagueModeCount);
    for (int mode = 0; mode < kLeagueModeCount; ++mode) {
        // Each table is read in a transaction of its own. The first failure ends the page with the
        // 503 that ReadTable has set; no partial page is sent.
        if (!ReadTable(mode, 0, kFrontRows, &tables[static_cast<size_t>(mode)], response)) return;
    }
    // The leading :: picks the free function that writes the HTML; without it the name would find
    // this member.
    response.set_content(::TablesPage(tables), kHtml);
}

void League::TablePage(const httplib::Request& request, httplib::Response& response) {
    // The route's pattern lets through just the words kill, alive and task.
    const int mode = ModeFromPath(request.matches[1]);
    int64_t offset = 0;
    if (!QueryNumber(request, "offset", 0, INT32_MAX, &offset)) {
        response.status = 400;
        response.set_content(MessagePage("Bad request", "offset is a whole number"), kHtml);
        return;
    }
    TableView view;
    if (ReadTable(mode, offset, kPageRows, &view, response)) {
        response.set_content(::TablePage(view), kHtml);
    }
}

void League::TableApi(const httplib::Request& request, httplib::Response& response) {
    const int mode = ModeFromPath(request.matches[1]);
    int64_t offset = 0;
    int64_t limit = 0;
    // The limit falls back to 50 rows and may be 0, which gives no rows but still the total.
    if (!QueryNumber(request, "offset", 0, INT32_MAX, &offset) ||
        !QueryNumber(request, "limit", kPageRows, kMaxApiRows, &limit)) {
        Refuse(400, ErrorJson("offset is a whole number, limit one up to 100"), response);
        return;
    }
    TableView view;
    if (ReadTable(mode, offset, limit, &view, response)) {
        response.set_content(TableJson(view), kJson);
    }
}

void League::PlayerApi(const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.matches[1];
    if (name.size() > kMaxNameBytes) {
        Refuse(400, ErrorJson("a name is at most 256 bytes"), response);
        return;
    }
    std::vector<TableRow> rows;
    std::string error;
    // A name with no entries is not an error: the answer is 200 with an empty list of rows.
    if (!store_->PlayerRows(name, kMaxApiRows, &rows, &error)) {
        StoreFailed(error, response);
        return;
    }
    response.set_content("{\"name\":" + JsonString(name) + ",\"rows\":" + RowsJson(rows) + "}",
                         kJson);
}

void League::SubmissionApi(const httplib::Request& request, httplib::Response& response) {
    Submission submission;
    bool found = false;
    std::string error;
    if (!store_->Find(request.matches[1], &submission, &found, &error)) {
        StoreFailed(error, response);
        return;
    }
    // A malformed id does not match the route, so it gets the general 404 of ErrorBody instead of
    // this one.
    if (!found) {
        Refuse(404, ErrorJson("no submission has this id"), response);
        return;
    }
    response.set_content(SubmissionJson(submission), kJson);
}

void League::ReplayFileApi(const httplib::Request& request, httplib::Response& response) {
    const std::string id = request.matches[1];
    std::string bytes;
    bool found = false;
    std::string error;
    if (!store_->ReplayFile(id, &bytes, &found, &error)) {
        StoreFailed(error, response);
        return;
    }
    // A submission that is known but refused or still waiting also ends here, as ReplayFile looks
    // for verified ones alone.
    if (!found) {
        Refuse(404, ErrorJson("no verified replay has this id"), response);
        return;
    }
    // The route admits 64 lowercase hex digits and nothing else, so the id has no quote or line
    // break that could upset the header.
    response.set_header("Content-Disposition", "attachment; filename=\"" + id + ".kx2r\"");
    response.set_content(bytes, "application/octet-stream");
}

void League::Health(httplib::Response& response) {
    std::string error;
    if (!store_->Healthy(&error)) {
        response.status = 503;
        response.set_content("database unavailable\n", "text/plain");
        return;
    }
    response.set_content("ok\n", "text/plain");
}

// The indexes of counts are the numeric values of SubmissionState, as LeagueStore::Counts fills
// them; a change to that order must be followed here.
void League::StatusApi(httplib::Response& response) {
    int64_t counts[4];
    std::string error;
    if (!store_->Counts(counts, &error)) {
        StoreFailed(error, response);
        return;
    }
    response.set_content("{\"version\":" + JsonString(settings_.version) +
                             ",\"queued\":" + std::to_string(counts[0]) +
                             ",\"verifying\":" + std::to_string(counts[1]) +
                             ",\"verified\":" + std::to_string(counts[2]) +
                             ",\"refused\":" + std::to_string(counts[3]) + "}",
                         kJson);
}

void League::Route(httplib::Server* server) {
    server->Post(
        "/api/v1/replays", [this](const httplib::Request& request, httplib::Response& response) {
            std::string line;
            Submit(request, response, &line);
            // Swaps the body only: the status and headers such as Location or Retry-After stay as
            // Submit set them.
            if (request.get_header_value("Accept").find("text/plain") != std::string::npos) {
                response.set_content(line + "\n", "text/plain; charset=utf-8");
            }
        });
    server->Get("/api/v1/tables/(kill|alive|task)",
                [this](const httplib::Request& request, httplib::Response& response) {
                    TableApi(request, response);
                });
    // The pattern takes in slashes, so a player's name may contain them.
    server->Get("/api/v1/players/(.+)",
                [this](const httplib::Request& request, httplib::Response& response) {
                    PlayerApi(request, response);
                });
    // httplib matches a pattern against the whole path, so an address ending in /file does not
    // land here but in the next route.
    server->Get("/api/v1/replays/([0-9a-f]{64})",
                [this](const httplib::Request& request, httplib::Response& response) {
                    SubmissionApi(request, response);
                });
    server->Get("/api/v1/replays/([0-9a-f]{64})/file",
                [this](const httplib::Request& request, httplib::Response& response) {
                    ReplayFileApi(request, response);
                });
    server->Get("/tables", [this](const httplib::Request&, httplib::Response& response) {
        TablesPage(response);
    });
    server->Get("/tables/(kill|alive|task)",
                [this](const httplib::Request& request, httplib::Response& response) {
                    TablePage(request, response);
                });
    server->Get("/api/v1/status", [this](const httplib::Request&, httplib::Response& response) {
        StatusApi(response);
    });
    server->Get("/healthz",
                [this](const httplib::Request&, httplib::Response& response) { Health(response); });
    // With a page folder, "/" belongs to the mount made in LeagueService::Open.
    if (settings_.page_dir.empty()) {
        server->Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/tables");
        });
    }
}

// Submit claims what it queues, so what turns up here is rows put back by RequeueOwnClaims and
// claims whose lease ran out. The loop runs on one thread, made by Serve.
void League::DrainQueue() {
    while (!stopping_) {
        std::string id;
        std::string bytes;
        bool claimed = false;
        std::string error;
        if (!store_->Claim(Now(), Lease(), &id, &bytes, &claimed, &error)) {
            std::fprintf(stderr, "kwadox2-league: database: %s\n", error.c_str());
        } else if (claimed) {
            // If the verdict cannot be stored, the row stays in the verifying state, and is
            // claimed again once its lease is over.
            if (!VerifyClaimed(id, bytes, &error)) {
                std::fprintf(stderr, "kwadox2-league: database: %s\n", error.c_str());
            }
            // Straight on to the next one: a backlog is worked off without pauses.
            continue;
        }
        // Half a second between looks at an empty queue or a failing database, cut into ten naps
        // of 50 ms so that a stop is noticed soon.
        for (int i = 0; i < 10 && !stopping_; ++i) std::this_thread::sleep_for(kPollInterval);
    }
}

// Answers the error statuses no handler gave a body (a body over the limit, an unknown path).
httplib::Server::HandlerResponse ErrorBody(const LeagueSettings& settings,
                                           const httplib::Request& request,
                                           httplib::Response& response) {
    // A handler's own error text must survive, so only empty bodies are filled in.
    if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    std::string message = "the request could not be served";
    if (response.status == 413) {
        message =
            "the body is larger than the league's " + std::to_string(settings.max_body) + " bytes";
    } else if (response.status == 404) {
        message = "there is nothing at this address";
    } else if (response.status == 400) {
        message = "the request is malformed";
    }
    // The same test as for submissions, so a client that asks for text gets text for an oversized
    // body as well. Otherwise the path decides between JSON and a page.
    if (request.get_header_value("Accept").find("text/plain") != std::string::npos) {
        response.set_content(message + "\n", "text/plain; charset=utf-8");
    } else if (request.path.rfind("/api/", 0) == 0) {
        response.set_content(ErrorJson(message), kJson);
    } else {
        response.set_content(MessagePage(std::to_string(response.status), message), kHtml);
    }
    return httplib::Server::HandlerResponse::Handled;
}

// The handlers set here keep the log pointer and a reference to the settings; both have to live as
// long as the server does.
void Configure(const LeagueSettings& settings, AccessLog* log, httplib::Server* server) {
    const size_t threads = static_cast<size_t>(settings.threads);
    // httplib calls this when it starts to listen and deletes the pool itself.
    server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server->set_payload_max_length(settings.max_body);
    server->set_keep_alive_max_count(1000);
    server->set_keep_alive_timeout(5);
    // Seconds spent waiting on the socket, not on a handler, so a submission that takes 20 seconds
    // to verify is not cut off by it.
    server->set_read_timeout(10);
    server->set_write_timeout(10);
    server->set_logger([log](const httplib::Request& request, const httplib::Response& response) {
        log->Write(request, response);
    });
    const httplib::Server::HandlerWithResponse error_body =
        [&settings](const httplib::Request& request, httplib::Response& response) {
            return ErrorBody(settings, request, response);
        };
    server->set_error_handler(error_body);
    server->set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
        response.set_header("X-Content-Type-Options", "nosniff");
        // A test for the beginning, because the type goes on with "; charset=utf-8". The policy
        // lets such a page load nothing and use inline styles only.
        if (response.get_header_value("Content-Type").rfind("text/html", 0) == 0) {
            response.set_header("Content-Security-Policy",
                                "default-src 'none'; style-src 'unsafe-inline'");
        }
    });
}

}  // namespace

// The order is the order of life: members go in reverse, so the league goes before the store and
// settings it points to, and the server before the log its logger writes to.
struct LeagueService::Parts {
    LeagueSettings settings;
    std::unique_ptr<LeagueStore> store;
    AccessLog log;
    httplib::Server server;
    std::unique_ptr<League> league;
    int port = -1;
};

LeagueService::LeagueService() : parts_(std::make_unique<Parts>()) {}

// Defined here because Parts is incomplete in the header and unique_ptr needs the whole type to
// delete it.
LeagueService::~LeagueService() = default;

bool LeagueService::Open(const LeagueSettings& settings, std::string* error) {
    // A verifier that stops early must not stop the server with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    Parts& parts = *parts_;
    // Copied first: the league and the handlers refer to this copy, not to the caller's settings.
    parts.settings = settings;
    std::unique_ptr<SqlDatabase> database =
        OpenSqlDatabase(settings.db, settings.threads + settings.workers + 2, error);
    if (database == nullptr) {
        *error = "cannot open the database: " + *error;
        return false;
    }
    // An SQLite file is taken to be this server's alone, so claims found in it are left over from
    // an earlier run and can be requeued at once. Other servers may hold live claims in a
    // PostgreSQL database, where just the lease tells.
    const bool own_file = database->Dialect() == SqlDialect::kSqlite;
    parts.store = std::make_unique<LeagueStore>(std::move(database));
    if (!parts.store->Migrate(error) || (own_file && !parts.store->RequeueOwnClaims(error))) {
        *error = "cannot set up the database: " + *error;
        return false;
    }
    if (!parts.log.Open(settings.access_log)) {
        *error = "cannot open the access log " + settings.access_log;
        return false;
    }
    parts.league = std::make_unique<League>(parts.settings, parts.store.get());
    Configure(parts.settings, &parts.log, &parts.server);
    parts.league->Route(&parts.server);
    if (!settings.page_dir.empty() && !parts.server.set_mount_point("/", settings.page_dir)) {
        *error = "cannot serve the page folder " + settings.page_dir;
        return false;
    }
    // Binding is apart from serving so that Port() is known, and a port in use reported, before
    // Serve. The result is -1 on failure in both branches; with port 0 it is the one the system
    // picked.
    parts.port =
        settings.port == 0
            ? parts.server.bind_to_any_port(settings.listen)
            : (parts.server.bind_to_port(settings.listen, settings.port) ? settings.port : -1);
    if (parts.port < 0) {
        *error = "cannot listen on " + settings.listen + " port " + std::to_string(settings.port);
        return false;
    }
    return true;
}

int LeagueService::Port() const {
    return parts_->port;
}

// Blocks until the server stops. The drainer must be told to stop before the join, or the join
// would never return; it may still wait for the verification in progress.
bool LeagueService::Serve() {
    std::thread drainer([this] { parts_->league->DrainQueue(); });
    const bool served = parts_->server.listen_after_bind();
    parts_->league->Stop();
    drainer.join();
    return served;
}

void LeagueService::Stop() {
    parts_->server.stop();
}

int RunLeagueServer(const LeagueSettings& settings) {
    // The stop signals are taken by one thread of their own (every other thread, made after
    // this, blocks them).
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    // Must come before the service is made: threads inherit the mask of the thread that starts
    // them.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    LeagueService service;
    std::string error;
    if (!service.Open(settings, &error)) {
        std::fprintf(stderr, "kwadox2-league: %s\n", error.c_str());
        return 1;
    }
    std::printf("kwadox2-league: serving http://%s:%d/\n", settings.listen.c_str(), service.Port());
    // Standard output is buffered when it is not a terminal; without the flush a program waiting
    // for this line to learn the port would not see it.
    std::fflush(stdout);
    std::thread stopper([&service, &stops] {
        int taken = 0;
        // Returns when one of the two signals is pending. Being blocked, they do not end the
        // process by their default action.
        sigwait(&stops, &taken);
        service.Stop();
    });
    const bool served = service.Serve();
    // A stop for another reason than a signal: the signal thread is sent one of its own.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // The thread refers to service and stops, locals of this function, so it has to end before
    // they do.
    stopper.join();
    std::printf("kwadox2-league: stopped\n");
    return served ? 0 : 1;
}
