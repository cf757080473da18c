/*
 * Shares the general pasteboard through the X11 CLIPBOARD selection, using a service thread that
 * is the only code touching the Xlib connection. publish and foreignItems put closures into a
 * queue guarded by a mutex and wake the thread through an eventfd. Each round, the thread runs the
 * queued commands, handles pending X events, then sleeps in poll on both the connection and the
 * eventfd. Service::take turns published items into a map from X targets to bytes and claims
 * ownership, and serve answers other clients from that map. fetch asks the owner for TARGETS and
 * then for each usable target, all under one deadline, while foreignItems waits on a future.
 */
#include "platform/appkit/pasteboard/x11/X11Clipboard.h"

#include "platform/darwin/Clock.h"
#include "platform/foundation/strings/Utf.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>

namespace platform::appkit::x11 {

namespace {

// One deadline covers a whole fetch and is shared by all its conversions; it is not a limit per
// conversion.
constexpr auto kTransferLimit = std::chrono::seconds(2);

std::string utf8FromUtf16(PasteboardData const& bytes)
{
    // Bytes are copied as host-order UTF-16 code units, and an odd trailing byte is ignored.
    std::u16string units(bytes.size() / 2, u'\0');
    std::copy_n(bytes.begin(), units.size() * 2, reinterpret_cast<std::uint8_t*>(units.data()));
    return foundation::utfConvert<char>(units.data(), units.data() + units.size());
}

PasteboardData utf8FromLatin1(PasteboardData const& bytes)
{
    PasteboardData out;
    for (std::uint8_t b : bytes)
        foundation::appendCodePoint(out, b); // Latin-1 bytes are the first 256 code points
    return out;
}

// Lets only dotted identifiers through from the owner's targets. For example, "public.html"
// passes, but "text/html", names with ';', and names without a dot such as TARGETS do not.
bool looksLikeTypeIdentifier(std::string const& name)
{
    return name.find('.') != std::string::npos && name.find('/') == std::string::npos
        && name.find(';') == std::string::npos;
}

} // namespace

// Everything that touches the connection; used on the service thread only.
struct X11Clipboard::Service {
    Display* display = nullptr;
    Window window = 0;
    int wakeFd = -1;
    // Interned once in open() and compared against the atoms in requests and replies.
    Atom clipboard = 0, targets = 0, property = 0, utf8 = 0, textPlain = 0, uriList = 0, incr = 0;
    bool owned = false;
    std::map<Atom, PasteboardData> offered; // target -> bytes, while owned
    // Set in open() from the server's request size. Data larger than this is neither served nor
    // read.
    std::size_t maxBytes = 0;

    // Runs only after ~X11Clipboard has joined the thread, since m_service is destroyed after the
    // destructor body.
    ~Service()
    {
        if (display) {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
        if (wakeFd >= 0)
            close(wakeFd);
    }

    Atom atom(std::string const& name) { return XInternAtom(display, name.c_str(), False); }

    std::string atomName(Atom a)
    {
        // A null name from the server gives an empty string, which the identifier check then
        // rejects.
        char* name = XGetAtomName(display, a);
        std::string out = name ? name : "";
        if (name)
            XFree(name);
        return out;
    }

    void take(PasteboardItems const& items)
    {
        // Each take replaces everything that was offered before.
        offered.clear();
        std::string uris;
        for (auto const& item : items) {
            // The file URLs of all items are joined into one uri-list, each line ended by CRLF.
            // Two items give "a\r\nb\r\n".
            if (auto url = item->dataForType(kUTTypeFileURL))
                uris += std::string(url->begin(), url->end()) + "\r\n";
        }
        // Text and the remaining types come only from the first item; the other items contribute
        // only their file URLs.
        if (!items.empty()) {
            auto const& first = *items.front();
            std::optional<PasteboardData> text;
            // UTF-16 is converted, so both text targets always carry UTF-8 bytes.
            if (auto u16 = first.dataForType(kUTTypeUTF16PlainText)) {
                std::string const s = utf8FromUtf16(*u16);
                text = PasteboardData(s.begin(), s.end());
            } else if (auto u8 = first.dataForType(kUTTypeUTF8PlainText)) {
                text = std::move(u8);
            } else if (auto plain = first.dataForType(kUTTypePlainText)) {
                text = std::move(plain);
            }
            if (text) {
                offered[utf8] = *text;
                offered[textPlain] = *text;
            }
            // The other types of the first item are offered under atoms named by the type
            // identifier itself. The plain-text types and the file URL are excluded because they
            // already go out as text targets or in the uri-list.
            for (auto const& type : first.types()) {
                if (!UTTypeConformsTo(type, kUTTypePlainText) && type != kUTTypeFileURL)
                    offered[atom(type)] = *first.dataForType(type);
            }
        }
        if (!uris.empty())
            offered[uriList] = PasteboardData(uris.begin(), uris.end());
        // owned records whether the claim actually took effect. It gates both serving and fetch.
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        owned = XGetSelectionOwner(display, clipboard) == window;
        XFlush(display);
    }

    void serve(XSelectionRequestEvent const& request)
    {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = request.display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // A reply with property None tells the requestor its request was refused. It stays None
        // unless data is written below.
        reply.xselection.property = None;
        // Obsolete clients name no property: the target is used instead (ICCCM section 2.2).
        Atom const into = request.property != None ? request.property : request.target;
        if (owned && request.selection == clipboard) {
            // The TARGETS reply lists TARGETS itself plus every offered target, as 32-bit atoms.
            if (request.target == targets) {
                std::vector<Atom> list{targets};
                for (auto const& entry : offered)
                    list.push_back(entry.first);
                XChangeProperty(display, request.requestor, into, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char const*>(list.data()), static_cast<int>(list.size()));
                reply.xselection.property = into;
            } else if (auto it = offered.find(request.target); it != offered.end() && it->second.size() <= maxBytes) {
                XChangeProperty(display, request.requestor, into, request.target, 8, PropModeReplace, it->second.data(),
                    static_cast<int>(it->second.size()));
                reply.xselection.property = into;
            }
        }
        // The reply is sent even for a refusal, so the requestor is not left waiting.
        XSendEvent(display, request.requestor, False, NoEventMask, &reply);
        XFlush(display);
    }

    void handle(XEvent const& event)
    {
        // SelectionClear means another client took the clipboard. The offered data is dropped, and
        // later fetches ask the new owner.
        if (event.type == SelectionRequest) {
            serve(event.xselectionrequest);
        } else if (event.type == SelectionClear && event.xselectionclear.selection == clipboard) {
            owned = false;
            offered.clear();
        }
    }

    // Handles events until the conversion's answer arrives or the deadline passes.
    std::optional<XSelectionEvent> awaitNotify(platform::darwin::TimePoint deadline)
    {
        for (;;) {
            // Events other than the awaited notify are handled meanwhile, so requests to this
            // process are still served during a fetch.
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == SelectionNotify && event.xselection.requestor == window)
                    return event.xselection;
                handle(event);
            }
            // The time left is rounded up to whole milliseconds, so 0.3 ms left still gives one
            // poll of 1 ms.
            auto const left = std::chrono::ceil<std::chrono::milliseconds>(deadline - platform::darwin::now()).count();
            if (left <= 0)
                return std::nullopt;
            // When the socket becomes readable the loop goes back to XPending; a timeout or an
            // error ends the wait with no value.
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            // A poll that times out ends the wait even when the process clock stands still.
            if (poll(&fd, 1, static_cast<int>(std::min<long long>(left, 2000))) <= 0)
                return std::nullopt;
        }
    }

    // The target's data from the owner of the clipboard: (type, format, bytes).
    std::optional<PasteboardData> convert(Atom target, platform::darwin::TimePoint deadline, int* format = nullptr)
    {
        // The property is deleted first, so data left over from an earlier transfer is not taken
        // as the answer.
        XDeleteProperty(display, window, property);
        XConvertSelection(display, clipboard, target, property, window, CurrentTime);
        XFlush(display);
        auto notify = awaitNotify(deadline);
        if (!notify || notify->property == None)
            return std::nullopt;
        Atom type = None;
        int fmt = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // At most maxBytes/4 32-bit units are read, and the property is deleted after reading.
        // Longer data leaves `after` non-zero and is rejected below.
        if (XGetWindowProperty(display, window, property, 0, static_cast<long>(maxBytes / 4), True, AnyPropertyType, &type,
                &fmt, &count, &after, &data)
            != Success)
            return std::nullopt;
        std::optional<PasteboardData> out;
        // An INCR answer is not followed. Like a partial read, it gives no value.
        if (type != incr && type != None && after == 0 && data) {
            // Xlib hands 32-bit items as longs.
            std::size_t const unit = fmt == 32 ? sizeof(long) : static_cast<std::size_t>(fmt / 8);
            // count is in items, not bytes. For example, three atoms with format 32 and an 8-byte
            // long give 24 bytes.
            out = PasteboardData(data, data + count * unit);
            if (format)
                *format = fmt;
        }
        if (data)
            XFree(data);
        return out;
    }

    std::optional<PasteboardItems> fetch()
    {
        // While this process owns the clipboard there is nothing foreign to fetch. No value tells
        // the pasteboard to read its own items.
        if (owned)
            return std::nullopt;
        // A clipboard with no owner reads as empty, not as this process's contents.
        if (XGetSelectionOwner(display, clipboard) == None)
            return PasteboardItems{};
        auto const deadline = platform::darwin::now() + kTransferLimit;
        int format = 0;
        auto list = convert(targets, deadline, &format);
        std::vector<Atom> offeredTargets;
        // The TARGETS answer must use format 32. Otherwise the list stays empty, no target is
        // converted, and the result is an empty list.
        if (list && format == 32) {
            auto const* atoms = reinterpret_cast<long const*>(list->data());
            for (std::size_t i = 0; i < list->size() / sizeof(long); ++i)
                offeredTargets.push_back(static_cast<Atom>(atoms[i]));
        }
        auto has = [&](Atom a) { return std::find(offeredTargets.begin(), offeredTargets.end(), a) != offeredTargets.end(); };

        auto first = std::make_shared<NSPasteboardItem>();
        bool firstUsed = false;
        // Text is taken from UTF8_STRING first, then text/plain;charset=utf-8, then Latin-1 STRING
        // converted to UTF-8. Each later target is tried only if it is offered and the earlier
        // ones gave nothing.
        if (has(utf8) || has(textPlain) || has(XA_STRING)) {
            std::optional<PasteboardData> text;
            if (has(utf8))
                text = convert(utf8, deadline);
            if (!text && has(textPlain))
                text = convert(textPlain, deadline);
            if (!text && has(XA_STRING))
                if (auto latin1 = convert(XA_STRING, deadline))
                    text = utf8FromLatin1(*latin1);
            if (text) {
                first->setDataForType(std::move(*text), kUTTypeUTF8PlainText);
                firstUsed = true;
            }
        }
        int asked = 0;
        for (Atom a : offeredTargets) {
            std::string const name = atomName(a);
            // At most 16 identifier-like targets are converted, which limits the round trips.
            // Because of short-circuiting, the counter grows only for targets that pass the name
            // check.
            if (a == targets || !looksLikeTypeIdentifier(name) || ++asked > 16)
                continue;
            if (auto data = convert(a, deadline)) {
                first->setDataForType(std::move(*data), name);
                firstUsed = true;
            }
        }
        std::vector<std::string> urls;
        if (has(uriList)) {
            if (auto data = convert(uriList, deadline)) {
                std::string const text(data->begin(), data->end());
                std::size_t pos = 0;
                while (pos < text.size()) {
                    std::size_t const end = std::min(text.find('\n', pos), text.size());
                    std::string line = text.substr(pos, end - pos);
                    pos = end + 1;
                    if (!line.empty() && line.back() == '\r')
                        line.pop_back();
                    if (!line.empty() && line[0] != '#')
                        urls.push_back(line);
                }
            }
        }
        // One item per URL; the text and the other types join the first item.
        PasteboardItems items;
        // The first URL goes into the first item along with the text and other types; each further
        // URL gets its own item.
        for (std::size_t i = 0; i < urls.size(); ++i) {
            auto item = i == 0 ? first : std::make_shared<NSPasteboardItem>();
            item->setDataForType(PasteboardData(urls[i].begin(), urls[i].end()), kUTTypeFileURL);
            items.push_back(item);
        }
        // With no URLs, the first item is returned only if it got some data, so an owner offering
        // nothing usable gives an empty list.
        if (urls.empty() && firstUsed)
            items.push_back(first);
        return items;
    }
};

std::unique_ptr<X11Clipboard> X11Clipboard::open()
{
    // No display makes open return null, and clipboardSystem() then falls back to the in-process
    // back end.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    auto service = std::make_unique<Service>();
    service->display = display;
    // A 1x1 input-only window is both the selection owner and the window that receives transfers.
    service->window = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
        CopyFromParent, 0, nullptr);
    // The eventfd wakes the service thread's poll. Writes add to its counter, and a single read
    // resets it.
    service->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    service->clipboard = service->atom("CLIPBOARD");
    service->targets = service->atom("TARGETS");
    service->property = service->atom("ZV_CLIPBOARD_TRANSFER");
    service->utf8 = service->atom("UTF8_STRING");
    service->textPlain = service->atom("text/plain;charset=utf-8");
    service->uriList = service->atom("text/uri-list");
    service->incr = service->atom("INCR");
    // The extended request size is used when the server reports one. The value is in 4-byte units
    // and 256 bytes are subtracted, so 65535 units give 261884 bytes.
    long const limit = XExtendedMaxRequestSize(display) > 0 ? XExtendedMaxRequestSize(display) : XMaxRequestSize(display);
    service->maxBytes = static_cast<std::size_t>(limit) * 4 - 256;
    XFlush(display);
    return std::unique_ptr<X11Clipboard>(new X11Clipboard(std::move(service)));
}

X11Clipboard::X11Clipboard(std::unique_ptr<Service> service)
    : m_service(std::move(service))
{
    // Commands are swapped out under the lock but run without it, so post never waits behind a
    // conversion in progress.
    m_thread = std::thread([this] {
        Service& s = *m_service;
        for (;;) {
            std::deque<std::function<void(Service&)>> commands;
            {
                std::lock_guard lock(m_mutex);
                // The stop flag is checked at the start of every round, so commands queued after
                // it is set are never run.
                if (m_stop)
                    return;
                commands.swap(m_commands);
            }
            for (auto& command : commands)
                command(s);
            // Events that Xlib has already buffered would not wake poll on the socket, so they are
            // drained here first.
            while (XPending(s.display) > 0) {
                XEvent event;
                XNextEvent(s.display, &event);
                s.handle(event);
            }
            pollfd fds[2] = {{ConnectionNumber(s.display), POLLIN, 0}, {s.wakeFd, POLLIN, 0}};
            // The poll waits without a timeout. The eventfd is read only to reset its counter, so
            // several posts during one round cause a single wake-up.
            if (poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN)) {
                std::uint64_t value;
                [[maybe_unused]] ssize_t n = read(s.wakeFd, &value, sizeof value);
            }
        }
    });
}

X11Clipboard::~X11Clipboard()
{
    {
        std::lock_guard lock(m_mutex);
        // The flag is set under the lock before the wake-up, and join comes before m_service is
        // destroyed, so the Service outlives every use by the thread.
        m_stop = true;
    }
    std::uint64_t const one = 1;
    [[maybe_unused]] ssize_t n = write(m_service->wakeFd, &one, sizeof one);
    m_thread.join();
}

void X11Clipboard::post(std::function<void(Service&)> command)
{
    {
        std::lock_guard lock(m_mutex);
        // The service thread runs commands in the order they were posted.
        m_commands.push_back(std::move(command));
    }
    std::uint64_t const one = 1;
    [[maybe_unused]] ssize_t n = write(m_service->wakeFd, &one, sizeof one);
}

void X11Clipboard::publish(PasteboardItems items)
{
    // The closure owns the items, because take runs later on the service thread.
    post([items = std::move(items)](Service& s) { s.take(items); });
}

std::optional<PasteboardItems> X11Clipboard::foreignItems()
{
    // The promise is held in a shared_ptr because the command is a std::function, which needs a
    // copyable closure, and std::promise can only be moved.
    auto promise = std::make_shared<std::promise<std::optional<PasteboardItems>>>();
    auto answer = promise->get_future();
    post([promise](Service& s) { promise->set_value(s.fetch()); });
    // Blocks the calling thread until the service thread has run fetch and set the value.
    return answer.get();
}

} // namespace platform::appkit::x11
