// What the smoke test needs done to another client's window on a bare X
// server, where no window manager stands in:
//   x11_window grab WINDOW_ID FILE.png   saves the window's picture once it is painted
//   x11_window close WINDOW_ID           asks it to close, as a close box does
#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (reply) atom = reply->atom;
    std::free(reply);
    return atom;
}

// The WM_DELETE_WINDOW message a window manager sends for the close box.
bool SendDeleteWindow(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_atom_t protocols = InternAtom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = InternAtom(connection, "WM_DELETE_WINDOW");
    if (protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE) return false;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocols;
    event.data.data32[0] = deleteWindow;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_void_cookie_t cookie =
        xcb_send_event_checked(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    std::free(error);
    return error == nullptr;
}

// Before its first paint a window shows nothing but its background: one colour.
bool Painted(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != picture.pixel(0, 0)) return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const std::string command = argc > 2 ? argv[1] : "";
    bool idOk = false;
    const WId window = argc > 2 ? QString(argv[2]).toULongLong(&idOk, 0) : 0;
    if (!idOk || (command == "grab" && argc != 4) || (command == "close" && argc != 3)) {
        std::fprintf(stderr, "usage: x11_window grab WINDOW_ID FILE.png | close WINDOW_ID\n");
        return 2;
    }

    if (command == "grab") {
        // Until the first paint has landed; the test's timeout bounds a window that never paints.
        QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(window);
        while (!picture.isNull() && !Painted(picture.toImage())) {
            QThread::msleep(20);
            picture = QGuiApplication::primaryScreen()->grabWindow(window);
        }
        if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
            std::fprintf(stderr, "x11_window: cannot grab window %s into %s\n", argv[2], argv[3]);
            return 1;
        }
        return 0;
    }
    if (command == "close") {
        auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !SendDeleteWindow(x11->connection(), static_cast<xcb_window_t>(window))) {
            std::fprintf(stderr, "x11_window: cannot send WM_DELETE_WINDOW to %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "x11_window: unknown command %s\n", command.c_str());
    return 2;
}
