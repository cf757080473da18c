#pragma once
// The application object of a program built on the widget library. It adds nothing to the UI
// abstraction's application; programs derive their application from it.

#include "ui/app/Application.h"

namespace ZV::ZWL {

class App : public UIA::Application {
public:
    App() = default;
    ~App() override = default;
};

} // namespace ZV::ZWL
