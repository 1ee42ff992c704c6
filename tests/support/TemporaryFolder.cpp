#include "TemporaryFolder.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <stdlib.h>
#include <string>

namespace orvanta::test
{
juce::File createTemporaryFolder (const juce::String& prefix)
{
    // Checking that a name is free and creating the folder later lets another process take the
    // same name in between; mkdtemp does both at once.
    const auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
    std::string path = base.getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();

    if (::mkdtemp (path.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary folder in " + base.getFullPathName().toStdString() + ": " +
                                  std::strerror (errno));

    return juce::File (path);
}
} // namespace orvanta::test
