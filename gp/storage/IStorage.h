#pragma once
// A positioned source and sink of bytes with an access mode and a state. Storages never throw
// for I/O failures: they record them in their state, and callers test the state or the
// returned count. Not synchronised: each storage belongs to one thread at a time.

namespace ZV::GP {

class IStorage {
public:
    enum eAccessMode : int {
        eAccessNone = 0, // while closed
        eAccessRead = 1,
        eAccessWrite = 2,
        eAccessReadWrite = 3,
    };

    // Reading and writing are allowed only in eStateOk and eStateEnd.
    enum eState : int {
        eStateClosed = 0,
        eStateOk = 1,
        eStateEnd = 2,
        eStateError = 3,
    };

    enum eSeekMode : int {
        eSeekBegin = 0,
        eSeekCurrent = 1,
        eSeekEnd = 2,
    };

    enum eLockingMode : int {
        eLockNone = 0,
        eLockTry = 1,  // an exclusive lock, without waiting
        eLockWait = 2, // an exclusive lock, waiting until it is granted
    };

    virtual ~IStorage() = default;

    // state != closed.
    virtual bool isOpen() const;
    // The bytes moved; fewer than asked means the end was met or an error happened (see state).
    virtual unsigned long read(void* dst, unsigned long count) = 0;
    virtual unsigned long write(void const* src, unsigned long count) = 0;
    // getPos64 narrowed to 32 bits: meaningful only below 2 GiB.
    virtual int getPos() const;
    // The position, or -1 when closed or unknown.
    virtual long long getPos64() const = 0;
    virtual void seek(int offset, eSeekMode mode);
    virtual void seek64(long long offset, eSeekMode mode) = 0;

    eAccessMode getAccessMode() const { return m_eAccessMode; }
    eState getState() const { return m_eState; }

protected:
    bool canTransfer() const { return m_eState == eStateOk || m_eState == eStateEnd; }

    eAccessMode m_eAccessMode = eAccessNone;
    // Mutable: a query such as getPos64 may find the file in error.
    mutable eState m_eState = eStateClosed;
};

} // namespace ZV::GP
