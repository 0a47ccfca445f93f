// SPDX-License-Identifier: GPL-2.0-or-later
// The game's side of a league: each game's replay sent to the league the player chose, from a
// thread of its own so the game never waits on the network. A replay is first written to the
// queue folder; it leaves it once the league has answered it (ranked or refused). One that
// could not be sent (no network, the league down or busy) stays there and is sent at the next
// start.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The league's address as the player gives it: "http://host[:port]" or "https://...", with
// no path; false with the reason otherwise.
bool CheckLeagueAddress(const std::string& url, std::string* error);

class LeagueSender {
  public:
    // `tell` is called on the sender's thread with each answer, in one line for the player.
    LeagueSender(std::string url, std::string queue_folder,
                 std::function<void(const std::string&)> tell);
    ~LeagueSender();

    // Starts the thread, which sends what the queue already holds.
    void Start();
    // Queues a replay's bytes and wakes the thread (from any thread).
    void Send(const std::vector<uint8_t>& bytes);
    // Stops the thread once the send in progress (if any) is over; what is not sent yet
    // stays queued.
    void Stop();

  private:
    void Run();
    // Sends one queued file; false when it stays queued.
    bool SendFile(const std::string& name);

    std::string url_;
    std::string queue_folder_;
    std::function<void(const std::string&)> tell_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool pending_ = true;  // look at the queue
    std::thread thread_;
};
