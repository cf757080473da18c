#pragma once
// The addresses the Help menu opens. They are build settings (ZV_HELP_KNOWLEDGE_BASE_URL and
// ZV_HELP_HOME_URL); until they are set they are placeholders under example.com.

namespace ZV::HelpAddresses {

constexpr char const* kKnowledgeBase = ZV_HELP_KNOWLEDGE_BASE_URL;
constexpr char const* kHomePage = ZV_HELP_HOME_URL;

} // namespace ZV::HelpAddresses
