#pragma once
// The general pasteboard as the X11 CLIPBOARD selection (ICCCM section 2). A connection and an
// unmapped window of its own, served by a thread of its own, so that other programs get their
// answers while the main thread is busy and the window system's event handling stays untouched.
//
// Offered targets: TARGETS; UTF8_STRING and text/plain;charset=utf-8 (the first item's text);
// text/uri-list (every item's file URL, lines ended by CR LF, RFC 2483 section 5); and every other
// type by its own name as an atom, with the first item's data of that type. Read back the same
// way: UTF8_STRING (else text/plain;charset=utf-8, else STRING as Latin-1) becomes UTF-8 text,
// text/uri-list one file-URL item per URL, and every target named like a type identifier (a dot,
// no '/') data of that type.
// Transfers are whole properties: no INCR, so data larger than the server's request limit is
// neither offered nor read.

#include "platform/appkit/pasteboard/ClipboardSystem.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform::appkit::x11 {

class X11Clipboard final : public IClipboardSystem {
public:
    // Null when no display can be opened.
    static std::unique_ptr<X11Clipboard> open();
    ~X11Clipboard() override;

    // Queued to the service thread, which takes the selection; returns at once.
    void publish(PasteboardItems items) override;
    // Asks the service thread and waits for it; a transfer gives up after 2 s without an answer
    // (process clock, and at most that long by the wall clock).
    std::optional<PasteboardItems> foreignItems() override;

private:
    struct Service;
    explicit X11Clipboard(std::unique_ptr<Service> service);
    void post(std::function<void(Service&)> command);

    std::unique_ptr<Service> m_service;
    std::mutex m_mutex;
    std::deque<std::function<void(Service&)>> m_commands;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace platform::appkit::x11
