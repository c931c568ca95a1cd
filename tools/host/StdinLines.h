#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <mutex>
#include <optional>

// Reads stdin line by line on a thread of its own, so that the message loop
// never blocks on it, and hands the lines over in order.
class StdinLines : private juce::Thread
{
public:
    StdinLines();
    ~StdinLines() override;

    // The next whole line without its line ending, if one has arrived.
    std::optional<juce::String> next();

    // True once stdin has ended (or failed) and every line has been taken.
    bool isExhausted();

private:
    void run() override;
    void add (const std::string& line);

    std::mutex mutex;
    std::deque<juce::String> lines;
    bool ended = false;

    JUCE_DECLARE_NON_COPYABLE (StdinLines)
};
