#pragma once
// The wait cursor while a slow step runs on the GUI thread. GUI thread only.

namespace vlk {

// Shows the wait cursor while it lives.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// Puts an arrow over a question or dialog that comes while a wait cursor
// shows, and gives the wait cursor back after it: the user must see that
// the program waits for them. Does nothing without a wait cursor.
class CAskingCursor {
public:
    CAskingCursor();
    ~CAskingCursor();
    CAskingCursor(const CAskingCursor&) = delete;
    CAskingCursor& operator=(const CAskingCursor&) = delete;

private:
    bool lifted_;
};

}  // namespace vlk
