#pragma once

// While one lives on this thread, flushes of the X connection only hold its requests back;
// they go out in one write when the event loop is next about to wait. Qt ends every window's
// backing store flush with a flush of the connection, so the graph windows of one tick would
// otherwise wake the X server once each. Only for code that waits for no reply or event of the
// X server meanwhile (a reply flushes anyway; an awaited event would come late).
class X11FlushBatch
{
public:
    X11FlushBatch();
    ~X11FlushBatch();
    X11FlushBatch(const X11FlushBatch&) = delete;
    X11FlushBatch& operator=(const X11FlushBatch&) = delete;
};
