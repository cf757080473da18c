#pragma once
// Opening a URL in the user's default browser.

namespace ZV::UIA::External {

// False for a null text; otherwise openPreprocessedURL.
bool openURL(char const* url);
// The text as a URL, opened by the system's launcher (platform::carbon::launch); true when it
// started. A text that is no absolute URL is refused (false), so it never reaches the opener
// as anything else. Any thread; does not wait for the browser.
bool openPreprocessedURL(char const* url);

} // namespace ZV::UIA::External
