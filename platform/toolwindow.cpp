// SPDX-License-Identifier: MIT
#include "toolwindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

namespace {

using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

// The atoms this module uses. Their numbers are asked of the X server once,
// all requests before the first answer, as the program has one connection
// for its whole run: each answer waited for is a round trip to the server.
struct Atoms
{
    xcb_atom_t atom = XCB_ATOM_NONE;
    xcb_atom_t windowType = XCB_ATOM_NONE;
    xcb_atom_t toolbar = XCB_ATOM_NONE;
    xcb_atom_t dialog = XCB_ATOM_NONE;
    xcb_atom_t normal = XCB_ATOM_NONE;
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t skipTaskbar = XCB_ATOM_NONE;
    xcb_atom_t skipPager = XCB_ATOM_NONE;
};

Atoms internAtoms(xcb_connection_t *connection)
{
    Atoms atoms;
    const std::array<std::pair<xcb_atom_t *, const char *>, 8> names = {{
        {&atoms.atom, "ATOM"},
        {&atoms.windowType, "_NET_WM_WINDOW_TYPE"},
        {&atoms.toolbar, "_NET_WM_WINDOW_TYPE_TOOLBAR"},
        {&atoms.dialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {&atoms.normal, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {&atoms.state, "_NET_WM_STATE"},
        {&atoms.skipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
        {&atoms.skipPager, "_NET_WM_STATE_SKIP_PAGER"},
    }};
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i)
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<quint16>(qstrlen(names[i].second)),
                                     names[i].second);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection, cookies[i], nullptr), &std::free);
        if (reply)
            *names[i].first = reply->atom;
    }
    return atoms;
}

const Atoms &atomsOf(xcb_connection_t *connection)
{
    static const Atoms atoms = internAtoms(connection);
    return atoms;
}

// WM_HINTS: nine cardinals, the flags first and the group's leader last.
void leaveProgramGroup(xcb_connection_t *connection, xcb_window_t id, const PropertyReply &reply)
{
    constexpr quint32 WindowGroupHint = 1u << 6;
    std::array<quint32, 9> hints{};
    if (reply && reply->format == 32) {
        const auto count = std::min<std::size_t>(hints.size(),
                                                 xcb_get_property_value_length(reply.get()) / 4);
        const auto *values = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
        std::copy(values, values + count, hints.begin());
    }
    hints[0] |= WindowGroupHint;
    hints[8] = id;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        static_cast<quint32>(hints.size()), hints.data());
}

// The window's type: a toolbar, which window managers give no minimise or
// maximise box (openbox heeds nothing else for that), then what it is to
// managers that do not know toolbars. Its state: the atoms it has, and
// out of taskbars and pagers.
void markNativeWindow(QWindow *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window->handle())
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const Atoms &atoms = atomsOf(connection);
    // Window managers keep such windows above the other windows of their
    // program's group. A window that is tied to no other stays in a group
    // of its own, so that the program's other windows can cover it unless
    // it asks to stay on top.
    const bool ownGroup = !window->transientParent();
    // Both properties are asked for before either answer is waited for.
    const xcb_get_property_cookie_t stateCookie = xcb_get_property(connection, 0, id, atoms.state,
                                                                   atoms.atom, 0, 64);
    xcb_get_property_cookie_t hintsCookie{};
    if (ownGroup)
        hintsCookie = xcb_get_property(connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9);

    const std::array<xcb_atom_t, 2> types = {atoms.toolbar,
                                             window->type() == Qt::Dialog ? atoms.dialog : atoms.normal};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms.windowType, atoms.atom, 32,
                        static_cast<quint32>(types.size()), types.data());

    std::vector<xcb_atom_t> states;
    const PropertyReply stateReply(xcb_get_property_reply(connection, stateCookie, nullptr), &std::free);
    if (stateReply && stateReply->format == 32) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(stateReply.get()));
        states.assign(values, values + xcb_get_property_value_length(stateReply.get()) / 4);
    }
    for (const xcb_atom_t atom : {atoms.skipTaskbar, atoms.skipPager}) {
        if (std::find(states.begin(), states.end(), atom) == states.end())
            states.push_back(atom);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms.state, atoms.atom, 32,
                        static_cast<quint32>(states.size()), states.data());

    if (ownGroup)
        leaveProgramGroup(connection, id,
                          PropertyReply(xcb_get_property_reply(connection, hintsCookie, nullptr),
                                        &std::free));
    xcb_flush(connection);
}

class ToolWindowKeeper : public QObject
{
public:
    explicit ToolWindowKeeper(QWidget *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Sent before the native window is mapped.
        if (watched == m_window && event->type() == QEvent::Show && m_window->windowHandle())
            markNativeWindow(m_window->windowHandle());
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

void keepAsToolWindow(QWidget *window)
{
    new ToolWindowKeeper(window);
}
