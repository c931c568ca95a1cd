#pragma once

#include <juce_core/juce_core.h>

// Turns a state file into the state handed to the plug-in format's host.
//
// A file that holds XML wrapped as JUCE wraps it ("VC2!", a byte count, the
// text) is what JUCE's VST3 host keeps: under any root, it reads the first
// IComponent and the first IEditController element right under the root
// (names matched ignoring case), takes all the text inside each as a block
// written as "SIZE.DATA", and makes a block of SIZE bytes before it reads
// DATA. The file's text is read by the plug-in's own XML reader, each of the
// two parts is decoded with its size checked first, and JUCE's host is handed
// a fresh state holding only those blocks, encoded again as JUCE writes them:
// text that its parser reads in linear time, each part no longer than the
// file's text of it. A state the host saved is handed over byte for byte.
// Any other file (an LV2 host's state) is handed over as it is.
//
// No state file needs to be longer than the one JUCE's host writes when both
// its parts hold the longest component state the plug-in restores; the file's
// text is read up to that length.
namespace StateFileReader
{
struct Result
{
    juce::MemoryBlock state;  // what to hand over
    juce::String refusal;     // why the file cannot be taken; empty when it can
};

Result read (const juce::MemoryBlock& file);

// The longest state file the host can need, in bytes: JUCE's VST3 host's
// state whose two parts each hold the plug-in's largest blob (its header, the
// most text the plug-in's reader takes and the closing zero) followed by the
// wrapper's own data, as the wrapper writes it. Worked out once, by writing
// that state as JUCE's host and wrapper write theirs.
size_t maxFileSize();
} // namespace StateFileReader
