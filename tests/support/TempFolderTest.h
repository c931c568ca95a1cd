#pragma once

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

// A test with a folder of its own under the temporary directory. The name is
// unique: tests run in parallel processes, and a name that is merely "not there
// yet" can be picked by two of them at once, one deleting it under the other.
class TempFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("plauvix-test-" + juce::Uuid().toString());
        ASSERT_TRUE (folder.createDirectory().wasOk()) << folder.getFullPathName();
    }

    void TearDown() override   { folder.deleteRecursively(); }

    juce::File folder;
};
