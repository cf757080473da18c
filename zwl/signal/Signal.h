#pragma once
// nod::signal_type: a thread-safe signal with slots of one signature, called in the order of
// connection on the emitting thread.
//
// - The first slot lives inside the signal and the emission's snapshot keeps one slot inside as
//   well, so emitting to one slot allocates no list (the copied std::function may still allocate
//   for a large callable).
// - Slots run without the signal's mutex: a slot may connect, disconnect, or even destroy the
//   signal (or its owner); the emission touches nothing of the signal once the first slot runs.
// - A connection names its slot by index and by a serial number that no other slot of the signal
//   ever gets, so a connection kept after its position was freed and taken again does nothing.
// - A slot's function is destroyed after the mutex is released, so a slot whose captures connect
//   to or disconnect from the same signal in their destructors cannot deadlock.

#include <sched.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace nod {

// Standard (non-recursive) mutex; a waiting destructor yields the processor between its tries.
struct multithread_policy {
    using mutex_type = std::mutex;
    using mutex_lock_type = std::unique_lock<mutex_type>;
    static void yield_thread() { ::sched_yield(); }
};

namespace detail {

// Reaches the signal from a connection; the signal owns the one instance.
class disconnector {
public:
    virtual ~disconnector() = default;
    // Disconnects the slot at index if it still carries the serial number.
    virtual void operator()(std::size_t index, std::uint64_t serial) const = 0;
};

// Deleter of the handle that only anchors the connections' weak references.
struct no_delete {
    template <class T>
    void operator()(T*) const noexcept
    {
    }
};

// A vector that keeps its first element inline; a second element moves the list to the heap.
template <class T>
class small_vector {
public:
    small_vector() = default;
    small_vector(small_vector const&) = delete;
    small_vector& operator=(small_vector const&) = delete;

    std::size_t size() const { return onHeap() ? m_heap.size() : (m_first ? 1 : 0); }
    bool empty() const { return size() == 0; }

    T& operator[](std::size_t i) { return onHeap() ? m_heap[i] : *m_first; }
    T const& operator[](std::size_t i) const { return onHeap() ? m_heap[i] : *m_first; }
    T& back() { return (*this)[size() - 1]; }

    void push_back(T value)
    {
        if (!onHeap() && !m_first) {
            m_first.emplace(std::move(value));
            return;
        }
        if (!onHeap()) {
            m_heap.reserve(2);
            m_heap.push_back(std::move(*m_first));
            m_first.reset();
        }
        m_heap.push_back(std::move(value));
    }

    void pop_back()
    {
        if (onHeap())
            m_heap.pop_back();
        else
            m_first.reset();
    }

private:
    bool onHeap() const { return !m_heap.empty(); }

    std::optional<T> m_first;
    std::vector<T> m_heap;
};

} // namespace detail

// A handle to one slot. Disconnecting through it is safe after the signal has gone (nothing
// happens) and after the slot was disconnected (nothing happens, even if its position now
// holds another slot).
class connection {
public:
    connection() = default;
    connection(std::weak_ptr<detail::disconnector> weak, std::size_t index, std::uint64_t serial)
        : m_weakDisconnector(std::move(weak)), m_index(index), m_serial(serial)
    {
    }

    void disconnect()
    {
        if (auto const disconnector = m_weakDisconnector.lock())
            (*disconnector)(m_index, m_serial);
        m_weakDisconnector.reset();
    }

    bool connected() const { return !m_weakDisconnector.expired(); }
    std::size_t index() const { return m_index; }

private:
    std::weak_ptr<detail::disconnector> m_weakDisconnector;
    std::size_t m_index = 0;
    std::uint64_t m_serial = 0;
};

template <class P, class T>
class signal_type;

template <class P, class R, class... A>
class signal_type<P, R(A...)> {
public:
    using slot_type = std::function<R(A...)>;

    signal_type() : m_disconnector(this) {}
    signal_type(signal_type const&) = delete;
    signal_type& operator=(signal_type const&) = delete;

    ~signal_type() { invalidate_disconnector(); }

    connection connect(slot_type slot)
    {
        typename P::mutex_lock_type lock(m_mutex);
        std::uint64_t const serial = ++m_lastSerial;
        m_slots.push_back(tSlot{std::move(slot), serial});
        if (!m_disconnectorHandle)
            m_disconnectorHandle.reset(&m_disconnector, detail::no_delete());
        ++m_slotCount;
        return connection(m_disconnectorHandle, m_slots.size() - 1, serial);
    }

    // Calls every slot connected when the call began, in order, with the arguments. Works on a
    // snapshot taken under the mutex, so nothing of the signal is read after the first slot runs.
    void operator()(A const&... args) const
    {
        detail::small_vector<slot_type> snapshot;
        {
            typename P::mutex_lock_type lock(m_mutex);
            for (std::size_t i = 0; i < m_slots.size(); ++i)
                if (m_slots[i].function)
                    snapshot.push_back(m_slots[i].function);
        }
        for (std::size_t i = 0; i < snapshot.size(); ++i)
            snapshot[i](args...);
    }

    std::uint64_t slot_count() const
    {
        typename P::mutex_lock_type lock(m_mutex);
        return m_slotCount;
    }

private:
    struct tSlot {
        slot_type function; // empty: a disconnected position
        std::uint64_t serial = 0;
    };

    class disconnector : public detail::disconnector {
    public:
        explicit disconnector(signal_type* signal) : m_pSignal(signal) {}
        void operator()(std::size_t index, std::uint64_t serial) const override
        {
            if (m_pSignal)
                m_pSignal->disconnect(index, serial);
        }

    private:
        signal_type* m_pSignal;
    };

    // Empties the slot (when it is still the one the connection was made for) and drops the
    // empty positions at the end of the list; indices of other slots never change.
    void disconnect(std::size_t index, std::uint64_t serial)
    {
        slot_type removed; // destroyed after the mutex is released
        typename P::mutex_lock_type lock(m_mutex);
        if (index >= m_slots.size() || m_slots[index].serial != serial || !m_slots[index].function)
            return;
        --m_slotCount;
        removed = std::move(m_slots[index].function);
        m_slots[index].function = nullptr;
        while (!m_slots.empty() && !m_slots.back().function)
            m_slots.pop_back();
    }

    // Expires the connections' weak references, then waits until a disconnect that locked one
    // just before has finished with this signal.
    void invalidate_disconnector()
    {
        if (!m_disconnectorHandle)
            return;
        std::weak_ptr<detail::disconnector> weak = m_disconnectorHandle;
        m_disconnectorHandle.reset();
        while (weak.lock())
            P::yield_thread();
    }

    mutable typename P::mutex_type m_mutex;
    detail::small_vector<tSlot> m_slots;
    std::uint64_t m_slotCount = 0;
    std::uint64_t m_lastSerial = 0;
    disconnector m_disconnector;
    std::shared_ptr<detail::disconnector> m_disconnectorHandle;
};

template <class T>
using signal = signal_type<multithread_policy, T>;

} // namespace nod
