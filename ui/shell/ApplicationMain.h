#pragma once
// The program's frame: the body of `main`. A program's own `main` returns
// ZV::UIA::applicationMain(argc, argv); the library does not define `main` itself, so that
// test programs linking it keep theirs.
//
// It creates the application delegate (ZVCocoaAppDelegate) and the shared application
// (ZVCocoaStandaloneApplication), stores a copy of the command line and runs the application
// on the main thread until it terminates. 0 after running, -1 when the shared application does
// not answer -run.

namespace ZV::UIA {

int applicationMain(int argc, char** argv);

} // namespace ZV::UIA
