// A restore takes a state only if it can still save it whatever values the
// parameters take later: a save writes each value as a double's text, whose
// length changes as the parameter moves.

#include "support/SavedValueTexts.h"
#include "support/StateBlobs.h"

#include "processor/SavedValueText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

using namespace stateblobs;

namespace
{
constexpr size_t mebibyte = size_t { 1 } << 20;
} // namespace

// Every value any parameter can hold, and any double at all: each binade of
// both signs at random, the edges between the writer's forms, the extremes,
// infinities and NaN. The longest text is reached, so the room a restore
// leaves is no larger than a double can need.
TEST (StateRestoreHeadroom, NoValueIsWrittenLongerThanTheRoomARestoreLeavesForIt)
{
    for (const auto& spec : parameterSpecs())
    {
        int longest = 0;

        for (const auto value : savedvaluetexts::everyValueOf (spec))
            longest = std::max (longest, savedvaluetexts::lengthOf (value));

        EXPECT_LE (longest, SavedValueText::longest) << spec.id;
        EXPECT_EQ (savedvaluetexts::lengthOf (savedvaluetexts::longestValueOf (spec)), longest) << spec.id;
    }

    std::vector<double> values { 0.0, DBL_MAX, DBL_MIN, std::numeric_limits<double>::denorm_min(), FLT_MAX, FLT_MIN,
                                 std::numeric_limits<float>::denorm_min(), std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN(), (double) std::numeric_limits<int>::max() };

    for (int decade = -6; decade <= 7; ++decade)
    {
        const auto edge = std::pow (10.0, decade);
        values.insert (values.end(), { edge, std::nextafter (edge, 0.0), std::nextafter (edge, 1.0e300),
                                       (double) std::nextafter ((float) edge, 0.0f), (double) std::nextafter ((float) edge, 1.0e30f) });
    }

    juce::Random random (23);

    for (int exponent = -1074; exponent <= 1023; ++exponent)
        for (int i = 0; i < 16; ++i)
            values.push_back (std::ldexp (1.0 + random.nextDouble(), exponent));

    int longest = 0;

    for (const auto value : values)
    {
        SCOPED_TRACE (juce::String (value, 20).toStdString());
        const auto length = std::max (savedvaluetexts::lengthOf (value), savedvaluetexts::lengthOf (-value));
        EXPECT_LE (length, SavedValueText::longest);
        longest = std::max (longest, length);
    }

    EXPECT_EQ (longest, SavedValueText::longest);
}

// A state of one PARAM per parameter valued "0.0" under a root whose one
// attribute fills the text: its save right after a restore writes short
// values, and moving the parameters makes them longer. At 1,048,185 bytes of
// text such a state fits the reader's megabyte when saved at once, but not
// once the parameters move, and a fresh instance refuses what it then saves.
// The largest such state that is taken must still restore after every
// parameter has moved to its longest text, while the room it leaves is no
// more than a kilobyte.
TEST (StateRestoreHeadroom, TheLargestStateTakenStillRestoresOnceEveryParameterHasMovedToItsLongestText)
{
    QBPlauvixAudioProcessor processor;
    ASSERT_TRUE (takes (processor, makeStateOfTextSize (mebibyte / 2)));
    ASSERT_FALSE (takes (processor, makeStateOfTextSize (mebibyte + 1)));

    const auto taken = largestStateTextTaken();
    EXPECT_TRUE (takes (processor, makeStateOfTextSize (taken)));
    EXPECT_FALSE (takes (processor, makeStateOfTextSize (taken + 1)));
    EXPECT_LT (taken, size_t { 1048185 });

    QBPlauvixAudioProcessor largest;
    ASSERT_TRUE (takes (largest, makeStateOfTextSize (taken)));
    const auto savedAtOnce = save (largest);
    ASSERT_EQ (savedvaluetexts::moveToLongestValueTexts (largest.getValueTreeState()), numParameters);
    const auto savedMoved = save (largest);
    EXPECT_GT (savedMoved.getSize(), savedAtOnce.getSize());

    QBPlauvixAudioProcessor fresh;
    EXPECT_TRUE (takes (fresh, savedMoved)) << "a state of " << taken << " bytes saves " << savedMoved.getSize() - 9 << " bytes";
    EXPECT_EQ (rawValues (fresh.getValueTreeState()), rawValues (largest.getValueTreeState()));
    EXPECT_EQ (save (fresh), savedMoved);
    EXPECT_GT (savedMoved.getSize() - 9, mebibyte - 1024);

    std::cout << "largest state taken: " << taken << " bytes of text, saved at once as " << savedAtOnce.getSize() - 9
              << ", with every parameter at its longest text as " << savedMoved.getSize() - 9 << std::endl;
}
