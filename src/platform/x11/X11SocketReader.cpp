#include "platform/x11/X11SocketReader.h"

#include "platform/x11/X11Connection.h"

#include <QSocketNotifier>
#include <QTimer>

X11SocketReader::X11SocketReader(xcb_connection_t* connection, Filter asksForLook, std::function<void()> look)
    : m_connection(connection)
    , m_asksForLook(std::move(asksForLook))
    , m_look(std::move(look))
    , m_notifier(std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read))
{
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    // Round trips before this may have read events the socket will not announce again.
    QTimer::singleShot(0, this, [this] { readEvents(); });
}

X11SocketReader::~X11SocketReader() = default;

void X11SocketReader::readEvents()
{
    if (!m_notifier->isEnabled())
        return;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection)) {
        const X11Connection::ReplyPtr<xcb_generic_event_t> event(raw);
        if (m_asksForLook(*event))
            lookSoon();
    }
    // A display that went away would keep the socket readable for ever.
    if (xcb_connection_has_error(m_connection))
        m_notifier->setEnabled(false);
}

void X11SocketReader::lookSoon()
{
    if (m_lookQueued)
        return;
    m_lookQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_lookQueued = false;
        m_look();
        readEvents();
    });
}
