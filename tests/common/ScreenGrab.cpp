/*
 * Reads the root window of an X display's first screen over a connection opened and closed inside
 * the call. A 24-bit screen is copied row by row into an RGB32 image. Any other depth, a failed
 * connection or a reply of the wrong size gives a null image.
 */
#include "ScreenGrab.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace ScreenGrab {

QImage screen(const QByteArray& display)
{
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    QImage out;
    if (xcb_connection_has_error(c) == 0) {
        const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        // The plane mask ~0u asks for every bit plane of each pixel.
        xcb_get_image_cookie_t asked = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, s->root, 0, 0, s->width_in_pixels,
                                                     s->height_in_pixels, ~0u);
        xcb_get_image_reply_t* image = xcb_get_image_reply(c, asked, nullptr);
        const int w = s->width_in_pixels, h = s->height_in_pixels;
        // A 24-bit screen's pixels come as 32-bit words, 0x00RRGGBB.
        if (image && image->depth == 24 && xcb_get_image_data_length(image) == w * h * 4) {
            out = QImage(w, h, QImage::Format_RGB32);
            const uint8_t* data = xcb_get_image_data(image);
            for (int y = 0; y < h; ++y)
                std::memcpy(out.scanLine(y), data + size_t(y) * w * 4, size_t(w) * 4);
        }
        std::free(image);
    }
    // xcb_connect returns a connection object even when it failed, so it is disconnected on both
    // paths.
    xcb_disconnect(c);
    return out;
}

}  // namespace ScreenGrab
