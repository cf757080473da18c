/*
 * Opens a URL through the platform launcher: null is refused before reaching it, and success means
 * the launcher reported no error.
 */
#include "ui/external/External.h"

#include "platform/carbon/launch/Launcher.h"

namespace ZV::UIA::External {

bool openURL(char const* url)
{
    if (!url)
        return false;
    return openPreprocessedURL(url);
}

bool openPreprocessedURL(char const* url)
{
    return platform::carbon::launch::openURL(url) == platform::carbon::launch::kNoError;
}

} // namespace ZV::UIA::External
