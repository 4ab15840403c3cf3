// Saves what an X window shows as a PNG, for people to look at:
//   x11_grab WINDOW_ID FILE.png
// Built for the build machine, beside the cross-built programs, so it takes
// only libxcb and zlib. It reads the window's area of the root window: Wine
// may draw into child windows of the one xdotool finds.
//
// First it waits until the program has drawn all it had to draw: it pings
// the window twice (_NET_WM_PING, which Wine answers from the window's own
// thread in the order of that thread's X events). The program draws what an
// event asked for before it next waits, and Wine writes its drawings to the
// X server whenever the thread waits; the second answer comes after that.
#include <xcb/xcb.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void PutBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    PutBigEndian(out, static_cast<std::uint32_t>(
                          crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// 8-bit RGB rows, each after filter byte 0.
bool WritePng(const char* path, int width, int height, const std::vector<unsigned char>& rows) {
    uLongf packedSize = compressBound(rows.size());
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, rows.data(), rows.size(), 9) != Z_OK) {
        return false;
    }
    packed.resize(packedSize);
    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", "");
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return std::fclose(file) == 0 && written;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Pings `window` and waits for its answer, which comes to the root window.
// False when the window does not take pings or the connection ends.
bool Ping(xcb_connection_t* connection, xcb_window_t window, std::uint32_t stamp) {
    const xcb_atom_t protocols = Atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t ping = Atom(connection, "_NET_WM_PING");
    xcb_get_property_reply_t* taken = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, protocols, XCB_ATOM_ATOM, 0, 64), nullptr);
    bool takesPings = false;
    if (taken != nullptr && taken->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(taken));
        for (int i = 0; i < xcb_get_property_value_length(taken) / 4; ++i) takesPings |= atoms[i] == ping;
    }
    std::free(taken);
    if (!takesPings) return false;

    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocols;
    event.data.data32[0] = ping;
    event.data.data32[1] = stamp;
    event.data.data32[2] = window;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
    // The test's timeout bounds a program that never answers.
    while (xcb_generic_event_t* received = xcb_wait_for_event(connection)) {
        const bool answer = (received->response_type & 0x7F) == XCB_CLIENT_MESSAGE &&
                            reinterpret_cast<xcb_client_message_event_t*>(received)->data.data32[0] == ping &&
                            reinterpret_cast<xcb_client_message_event_t*>(received)->data.data32[1] == stamp;
        std::free(received);
        if (answer) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: x11_grab WINDOW_ID FILE.png\n");
        return 2;
    }
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "x11_grab: no X display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // The answers to pings go to the root window.
    const std::uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &rootEvents);
    if (!Ping(connection, window, 1) || !Ping(connection, window, 2)) {
        std::fprintf(stderr, "x11_grab: window %s answers no ping; the picture may lack its last drawing\n", argv[1]);
    }
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, screen->root, 0, 0), nullptr);
    if (geometry == nullptr || origin == nullptr || screen->root_depth != 24) {
        std::fprintf(stderr, "x11_grab: no 24-bit window %s\n", argv[1]);
        return 1;
    }
    const int width = geometry->width, height = geometry->height;
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, origin->dst_x,
                                          origin->dst_y, geometry->width, geometry->height, ~0u),
                            nullptr);
    // Depth 24 comes as 32 bits a pixel, blue first, on the servers we use.
    if (image == nullptr || xcb_get_image_data_length(image) < width * height * 4) {
        std::fprintf(stderr, "x11_grab: cannot read window %s\n", argv[1]);
        return 1;
    }
    const unsigned char* pixels = xcb_get_image_data(image);
    std::vector<unsigned char> rows;
    rows.reserve(static_cast<std::size_t>(height) * (width * 3 + 1));
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);
        for (int x = 0; x < width; ++x) {
            const unsigned char* pixel = pixels + (static_cast<std::size_t>(y) * width + x) * 4;
            rows.insert(rows.end(), {pixel[2], pixel[1], pixel[0]});
        }
    }
    const bool saved = WritePng(argv[2], width, height, rows);
    std::free(image);
    std::free(origin);
    std::free(geometry);
    xcb_disconnect(connection);
    if (!saved) {
        std::fprintf(stderr, "x11_grab: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
