#include "platform/x11/X11IdleTime.h"

#include "platform/x11/X11Connection.h"

#include <xcb/screensaver.h>

#include <cstring>

X11IdleTime::X11IdleTime(const QByteArray& displayName, std::chrono::milliseconds timeout)
    : m_connection(std::make_unique<X11Connection>(displayName, timeout))
{
    if (!m_connection->isOpen())
        return;
    // xcb drops the whole connection when a request of a missing extension is sent, and its
    // own extension look-up waits without a limit; so ask first, with the usual deadline.
    static constexpr char name[] = "MIT-SCREEN-SAVER";
    const xcb_query_extension_cookie_t cookie =
        xcb_query_extension(m_connection->raw(), static_cast<uint16_t>(std::strlen(name)), name);
    const auto answer = m_connection->reply<xcb_query_extension_reply_t>(cookie.sequence, m_connection->deadline());
    if (!answer || !answer->present)
        return;
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(m_connection->raw(), &xcb_screensaver_id);
    m_available = data && data->present;
}

X11IdleTime::~X11IdleTime() = default;

std::optional<double> X11IdleTime::idleSeconds()
{
    if (!m_available || !m_connection->isOpen())
        return std::nullopt;
    const xcb_screensaver_query_info_cookie_t cookie =
        xcb_screensaver_query_info(m_connection->raw(), m_connection->root());
    const auto info =
        m_connection->reply<xcb_screensaver_query_info_reply_t>(cookie.sequence, m_connection->deadline());
    if (!info)
        return std::nullopt;
    return info->ms_since_user_input / 1000.0;
}
