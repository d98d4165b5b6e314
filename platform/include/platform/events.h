#pragma once
// Events that stand in for Windows event objects.
//
// NamedEvent: shared between processes by name, as a client names its
// notification event and a server opens it. A POSIX named semaphore
// "/vlk-<uid>-<name>" (name sanitised and length-capped, mode 0600, created
// exclusively or opened after its owner was checked) with auto-reset
// semantics: Set wakes one waiter, or the next one to wait; several Sets
// before a Wait may coalesce into one wake-up, so a woken reader fetches
// until its queue is empty.
//
// The creator owns the name: the object that created an event removes its
// name when it closes (those that only opened it leave it), so no name
// outlives the registration it was made for. Each event created here
// records its creator (process id and start time) in its semaphore file,
// after the semaphore itself; RemoveStale removes the names of this user's
// events whose creator has ended without closing them (killed).
//
// Event: in-process only, auto-reset or manual-reset.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace vlk {

class NamedEvent {
public:
    // Creates the event, or opens it when it exists and belongs to this user.
    // Null on failure, with the reason in *error when given.
    static std::unique_ptr<NamedEvent> CreateOrOpen(std::string_view name, std::string* error = nullptr);
    // Creates the event; null when an event of that name exists already
    // (or on failure). For a process that picks its own name: a name that
    // somebody planted beforehand is never used, a new one is picked.
    static std::unique_ptr<NamedEvent> CreateNew(std::string_view name, std::string* error = nullptr);

    // Removes the name from the system (the event lives on while open).
    static void Unlink(std::string_view name);

    // Removes the names of this user's events whose creator has ended; a
    // process calls it when it starts. Events without a record are left.
    // The number of names removed.
    static std::size_t RemoveStale();

    // The system object name for an event name.
    static std::string SystemName(std::string_view name);

    // Closes the event; the creator removes its name as well.
    ~NamedEvent();
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    void Set();
    void Wait();
    // True when signalled within the time, false on time-out.
    bool WaitFor(std::chrono::milliseconds timeout);
    const std::string& name() const { return name_; }
    // True when this object created the event (and so owns its name).
    bool created() const { return created_; }

private:
    // The semaphore file that this object created: removed by name only
    // while the name still means this file.
    struct FileId {
        unsigned long device = 0;
        unsigned long inode = 0;
    };

    NamedEvent(void* sem, std::string name, bool created, FileId file);
    void* sem_;
    std::string name_;
    bool created_;
    FileId file_;
};

class Event {
public:
    enum class Mode { AutoReset, ManualReset };
    explicit Event(Mode mode, bool initially_set = false);

    void Set();
    void Reset();
    void Wait();
    // True when signalled within the time, false on time-out.
    bool WaitFor(std::chrono::milliseconds timeout);
    bool WaitUntil(std::chrono::steady_clock::time_point deadline);

private:
    const Mode mode_;
    std::mutex mutex_;             // guards set_
    std::condition_variable cond_;
    bool set_;
};

}  // namespace vlk
