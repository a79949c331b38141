// What the window shows is what the frame drew: the back buffer reaches the
// server unchanged, in full after opening and in part after a change.
#include <gtest/gtest.h>

#include <cstring>

#include "TestEditor.h"
#include "XServer.h"
#include "platform/gui/CFrame.h"

using namespace xtest;

namespace {

// Every pixel of the editor's window compared with the frame's back buffer.
int differingPixels(TestEditor& editor) {
    xcb_connection_t* c = editor.host()->connection();
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, editor.host()->id()), nullptr);
    const xcb_window_t child = tree && tree->children_len ? xcb_query_tree_children(tree)[0] : XCB_NONE;
    std::free(tree);
    auto* image = xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, child, 0, 0, 400, 300, ~0u),
                                      nullptr);
    if (!image) return -1;
    const uint8_t* shown = xcb_get_image_data(image);
    const gui::PixelBuffer& back = editor.getFrame()->getBackBuffer();
    const uint8_t* drawn = back.pixels();
    const int stride = back.stride();
    int differ = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            differ += std::memcmp(shown + (y * 400 + x) * 4, drawn + y * stride + x * 4, 3) != 0;
    std::free(image);
    return differ;
}

TEST(WindowPixels, WindowShowsTheBackBuffer) {
    TestEditor editor;
    ASSERT_TRUE(editor.openInHost());
    // The first picture goes out when the server exposes the new window.
    EXPECT_TRUE(idleUntil([&] { editor.idle(); }, [&] { return differingPixels(editor) == 0; }));
    // A change redraws only a part; the window follows.
    editor.getFrame()->setBackgroundColor({200, 10, 10});
    editor.idle();
    EXPECT_EQ(differingPixels(editor), 0);
    editor.closeHost();
}

}  // namespace
