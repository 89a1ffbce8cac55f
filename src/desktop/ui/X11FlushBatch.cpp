#include "desktop/ui/X11FlushBatch.h"

#include <QAbstractEventDispatcher>
#include <QPointer>

#include <dlfcn.h>
#include <utility>
#include <xcb/xcb.h>

namespace {

using Flush = int (*)(xcb_connection_t*);

Flush libxcbFlush()
{
    static const Flush flush = reinterpret_cast<Flush>(dlsym(RTLD_NEXT, "xcb_flush"));
    return flush;
}

thread_local int t_batches = 0;
thread_local xcb_connection_t* t_held = nullptr;
thread_local QPointer<QAbstractEventDispatcher> t_watched;

int send(xcb_connection_t* c)
{
    const Flush flush = libxcbFlush();
    if (!flush)
        return 0;
    return flush(c);
}

void sendHeld()
{
    if (xcb_connection_t* c = std::exchange(t_held, nullptr))
        send(c);
}

} // namespace

// Takes the place of libxcb's own for the whole program, Qt's platform plugin included (the
// executable exports it): the one place where all of Qt's flushes pass.
extern "C" int xcb_flush(xcb_connection_t* c)
{
    if (t_batches > 0 && c && libxcbFlush()) {
        if (t_held && t_held != c)
            sendHeld();
        t_held = c;
        return 1;
    }
    if (c == t_held)
        t_held = nullptr;
    return send(c);
}

X11FlushBatch::X11FlushBatch()
{
    ++t_batches;
}

X11FlushBatch::~X11FlushBatch()
{
    if (--t_batches > 0 || !t_held)
        return;
    QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    if (!loop) {
        sendHeld();
        return;
    }
    if (t_watched != loop) {
        QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, loop, sendHeld);
        t_watched = loop;
    }
}
