// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/league/league_options.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Turns the league server's arguments into LeagueOptions. One table of OptionRules drives the
// parsing, the help text and the completion script alike. ReadCommandLine gets a callback to
// TakeOption, which stores texts and switches itself and leaves numbers to TakeNumber for their
// range checks. A false return carries its reason in `error`.
constexpr OptionRule kListen = {"listen", 0, "ADDRESS", "listen on ADDRESS (127.0.0.1)"};
// The defaults in these help texts are only words: the values come from LeagueSettings, so a
// change to one needs a change to the other.
constexpr OptionRule kPort = {"port", 'p', "PORT", "listen on PORT (8080; 0 for any free one)"};
constexpr OptionRule kDb = {"db", 0, "WHERE",
                            "an SQLite file or a postgresql:// address (league.sqlite)"};
constexpr OptionRule kPage = {"page", 0, "DIR", "serve the built web page in DIR at /"};
constexpr OptionRule kAccessLog = {"access-log", 0, "FILE",
                                   "append the access log to FILE (standard error)"};
constexpr OptionRule kMaxBody = {"max-body", 0, "BYTES", "refuse larger submissions (1048576)"};
constexpr OptionRule kMaxPlay = {"max-play", 0, "MINUTES",
                                 "refuse games claiming longer play (180)"};
constexpr OptionRule kVerifyTime = {"verify-time", 0, "MS",
                                    "refuse a replay whose proof takes longer (20000)"};
constexpr OptionRule kPerMinute = {"per-minute", 0, "N",
                                   "submissions an address may make a minute, 0 for any (30)"};
constexpr OptionRule kQueue = {"queue", 0, "N", "submissions that may wait for proof (256)"};
constexpr OptionRule kWorkers = {"workers", 0, "N", "replays proved at once (one a processor)"};
constexpr OptionRule kThreads = {"threads", 0, "N", "connections served at once (64)"};
constexpr OptionRule kBehindProxy = {"behind-proxy", 0, nullptr,
                                     "count submissions by the address X-Forwarded-For ends with"};
constexpr OptionRule kVerifyStdin = {"verify-stdin", 0, nullptr,
                                     "prove the replay on standard input, print the verdict, exit"};

// An option left out of this table is missing from the parser, the help and the completion
// together, even if TakeOption handles it.
constexpr OptionRule kLeagueOptions[] = {
    kListen,           kPort,       kDb,           kPage,    kAccessLog, kMaxBody,     kMaxPlay,
    kVerifyTime,       kPerMinute,  kQueue,        kWorkers, kThreads,   kBehindProxy, kVerifyStdin,
    kCompletionOption, kHelpOption, kVersionOption};

// A numeric option with the bounds its value is checked against. It points to the option's rule,
// since TakeNumber tells the options apart by that address.
struct NumberRule {
    const OptionRule* rule;
    int min;
    int max;
};

// Finds the bounds for this option, checks the value and stores it in the matching setting. Texts
// and switches match no rule and return true, so TakeOption can pass on whatever it has not
// returned for.
bool TakeNumber(const ParsedOption& option, LeagueSettings* settings, std::string* error) {
    // The products are 67108864 bytes, 1440 minutes and 3600000 milliseconds (an hour); all fit in
    // the int that ParseWholeNumber fills.
    const NumberRule rules[] = {{&kPort, 0, 65535},        {&kMaxBody, 64, 64 * 1024 * 1024},
                                {&kMaxPlay, 1, 24 * 60},   {&kVerifyTime, 100, 3600 * 1000},
                                {&kPerMinute, 0, 1000000}, {&kQueue, 1, 1000000},
                                {&kWorkers, 1, 256},       {&kThreads, 1, 1024}};
    for (const NumberRule& rule : rules) {
        if (!IsOption(option, *rule.rule)) continue;
        int value = 0;
        // For --max-play 2000 the bound is 1440, and the error reads "--max-play takes a whole
        // number from 1 to 1440".
        if (!ParseWholeNumber(option.value, rule.min, rule.max, &value)) {
            *error = std::string("--") + rule.rule->name + " takes a whole number from " +
                     std::to_string(rule.min) + " to " + std::to_string(rule.max);
            return false;
        }
        // Each rule above needs its line here; without one its value would be checked and then
        // dropped.
        if (rule.rule == &kPort) settings->port = value;
        if (rule.rule == &kMaxBody) settings->max_body = static_cast<size_t>(value);
        if (rule.rule == &kMaxPlay) settings->max_play_minutes = static_cast<uint64_t>(value);
        if (rule.rule == &kVerifyTime) settings->verify_ms = value;
        if (rule.rule == &kPerMinute) settings->per_minute = value;
        if (rule.rule == &kQueue) settings->max_queue = value;
        if (rule.rule == &kWorkers) settings->workers = value;
        if (rule.rule == &kThreads) settings->threads = value;
    }
    return true;
}

// Stores one option. Each setting is simply assigned, so a later use of the same option replaces
// the earlier value.
bool TakeOption(const ParsedOption& option, LeagueOptions* options, std::string* error) {
    LeagueSettings& settings = options->settings;
    if (IsOption(option, kListen)) settings.listen = option.value;
    if (IsOption(option, kDb)) settings.db = option.value;
    if (IsOption(option, kPage)) settings.page_dir = option.value;
    if (IsOption(option, kAccessLog)) settings.access_log = option.value;
    if (IsOption(option, kVerifyStdin)) options->verify_stdin = true;
    // Returns at once because the shell's name can be wrong, and that failure has to reach the
    // caller.
    if (IsOption(option, kCompletionOption)) {
        options->print_completion = true;
        return ParseCompletionShell(option.value, &options->completion_shell, error);
    }
    if (IsOption(option, kBehindProxy)) settings.behind_proxy = true;
    return TakeNumber(option, &settings, error);
}

}  // namespace

CommandLineAction ParseLeagueOptions(int argc, const char* const* argv, LeagueOptions* options,
                                     std::string* error) {
    *options = {};
    // hardware_concurrency may return 0 when the count is unknown, so max keeps at least one
    // worker. This stands before the arguments are read, so that --workers can replace it.
    options->settings.workers = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    std::vector<std::string> operands;
    return ReadCommandLine(
        argc, argv, kLeagueOptions,
        [options](const ParsedOption& option, std::string* why) {
            return TakeOption(option, options, why);
        },
        0, &operands, error);
}

std::string LeagueCompletion(CompletionShell shell) {
    return CompletionScript("kwadox2-league", kLeagueOptions, nullptr, shell);
}

// The options' lines come from the table; only the text around them is kept by hand.
std::string LeagueHelp() {
    return "Usage: kwadox2-league [OPTION]...\n"
           "Keeps the best players' tables of KWADOX2 on the web: takes replays over HTTP,\n"
           "proves each by playing it again on the virtual PC, and shows the tables.\n\n"
           "Options:\n" +
           OptionHelp(kLeagueOptions) +
           "\nPOST a .kx2r file to /api/v1/replays; the tables are at /tables and\n"
           "/api/v1/tables/{kill,alive,task}. SIGTERM stops the server once the requests it\n"
           "has are answered. Running a league: docs/league.md.\n";
}
