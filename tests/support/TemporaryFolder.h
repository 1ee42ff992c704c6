#pragma once

#include <juce_core/juce_core.h>

namespace orvanta::test
{
/** Creates a new, empty folder "<prefix>-XXXXXX" in the temporary folder (TMPDIR, else /tmp) and
    returns it; throws when it cannot. The name is chosen and the folder created in one step
    (mkdtemp), so two test programs running at once never get the same folder. */
juce::File createTemporaryFolder (const juce::String& prefix);
} // namespace orvanta::test
