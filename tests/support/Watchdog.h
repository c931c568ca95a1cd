#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

// Ends the whole test process with a message if it is still alive when its
// time is up, so that a test of something that could hang fails instead of
// holding up the suite. Not a timing check: the limit is far beyond what the
// watched work takes on any machine.
class Watchdog
{
public:
    Watchdog (std::string whatIsWatched, std::chrono::seconds timeLimit)
        : what (std::move (whatIsWatched)), limit (timeLimit), thread ([this] { watch(); })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }

        condition.notify_one();
        thread.join();
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock (mutex);

        if (! condition.wait_for (lock, limit, [this] { return finished; }))
        {
            std::cerr << "\nFAILED: " << what << " did not finish within " << limit.count() << " s" << std::endl;
            std::_Exit (EXIT_FAILURE);
        }
    }

    const std::string what;
    const std::chrono::seconds limit;
    std::mutex mutex;
    std::condition_variable condition;
    bool finished = false;
    std::thread thread;  // last, so that it starts once everything it uses is there

    Watchdog (const Watchdog&) = delete;
    Watchdog& operator= (const Watchdog&) = delete;
};
