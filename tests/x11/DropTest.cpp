// File drops through XDND from a test drop source: what reaches the drop panel,
// what is refused, and that the proxy chain is set and removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DropSource.h"
#include "TestEditor.h"
#include "XServer.h"

using namespace xtest;
namespace fs = std::filesystem;

namespace {

struct Drops : ::testing::Test {
    TestEditor editor;
    // The process id keeps simultaneous test runs apart.
    fs::path folder = fs::temp_directory_path() / ("gui-drop-" + std::to_string(getpid()));
    fs::path plain, spaced;

    void SetUp() override {
        fs::create_directories(folder / "dir with space");
        plain = folder / "kick.wav";
        // The space, the two UTF-8 bytes C3 A9 and the # are characters a file URI has to escape,
        // so this name only matches if decoding works byte by byte.
        spaced = folder / "dir with space" / "My Sample \xc3\xa9#1.wav";
        std::ofstream(plain) << "RIFF";
        std::ofstream(spaced) << "RIFF";
        ASSERT_TRUE(editor.openInHost());
    }
    void TearDown() override {
        editor.closeHost();
        fs::remove_all(folder);
    }
    // Drops at the middle of the drop panel (or at the given frame point).
    DropSource::Result drop(const std::string& data, gui::CPoint at = {200, 200}, bool followProxy = true) {
        // Each drop uses a new source with its own connection and window, so no state carries over
        // from one drop to the next.
        DropSource source;
        // XDND positions are root coordinates, so the host window's position is added to the frame
        // point. With followProxy the host window is addressed, otherwise the editor's own window
        // inside it.
        return source.drop(followProxy ? editor.host()->id() : editorWindow(), followProxy, kHostX + at.x,
                           kHostY + at.y, data, [&] { editor.idle(); });
    }
    // Asks the server for the host window's first child, which is the editor's window while it is
    // open; XCB_NONE when there is no child.
    xcb_window_t editorWindow() {
        xcb_connection_t* c = editor.host()->connection();
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, editor.host()->id()), nullptr);
        const xcb_window_t child = tree && tree->children_len ? xcb_query_tree_children(tree)[0] : XCB_NONE;
        std::free(tree);
        return child;
    }
};

TEST_F(Drops, FileUrisArriveDecodedAtTheDropPosition) {
    struct Case {
        std::string data;
        fs::path expected;
    };
    // The cases vary the line ending, percent escapes, a localhost authority, a leading comment
    // line and a list of several files.
    const std::vector<Case> cases{
        {"file://" + plain.string() + "\r\n", plain},
        {"file://" + folder.string() + "/dir%20with%20space/My%20Sample%20%C3%A9%231.wav\r\n", spaced},
        {"file://localhost" + plain.string() + "\n", plain},
        // Several files: the first is taken.
        {"# a comment\r\nfile://" + plain.string() + "\r\nfile://" + spaced.string() + "\r\n", plain},
    };
    for (const Case& c : cases) {
        // The editor collects drops over its lifetime, so the list is emptied for the count of one
        // below to hold for each case.
        editor.drops.clear();
        const auto result = drop(c.data);
        EXPECT_TRUE(result.accepted) << c.data;
        // Messages travel to the proxy, yet the status has to name the host window that was
        // addressed.
        EXPECT_TRUE(result.statusFromAddressed) << c.data;
        EXPECT_TRUE(result.success) << c.data;
        ASSERT_EQ(editor.drops.size(), 1u) << c.data;
        EXPECT_EQ(editor.drops[0].items, std::vector<std::string>{c.expected.string()});
        // The root position comes back as the frame point the drop started from, without the host
        // offset.
        EXPECT_EQ(editor.drops[0].where, (gui::CPoint{200, 200}));
    }
}

TEST_F(Drops, WhatIsNotAReadableLocalFileIsRefused) {
    // In order: a scheme other than file, a file that does not exist, a folder, another machine's
    // name, a broken escape (%2 followed by a dot), an encoded NUL byte and an empty list.
    for (const std::string& data : {
             std::string("https://example.org/kick.wav\r\n"),
             "file://" + (folder / "missing.wav").string() + "\r\n",
             "file://" + folder.string() + "\r\n",
             "file://elsewhere.example" + plain.string() + "\r\n",
             "file://" + folder.string() + "/kick%2.wav\r\n",
             std::string("file:///tmp/bad%00name.wav\r\n"),
             std::string(""),
         }) {
        const auto result = drop(data);
        // Refusal still has to end the exchange. A source that got no XdndFinished would be left
        // waiting, so finished and success are checked separately.
        EXPECT_TRUE(result.finished) << data;
        EXPECT_FALSE(result.success) << data;
    }
    EXPECT_TRUE(editor.drops.empty());
}

TEST_F(Drops, OnlyTheDropPanelAcceptsAndNothingIsFetchedElsewhere) {
    // This point lies in the frame but outside the drop panel.
    const auto result = drop("file://" + plain.string() + "\r\n", {150, 55});
    EXPECT_TRUE(result.statusSeen);
    EXPECT_FALSE(result.accepted);
    // The refusal is decided from the position alone: the URI names a good file, and the source is
    // not asked for it.
    EXPECT_FALSE(result.dataRequested);
    EXPECT_TRUE(result.finished);
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(editor.drops.empty());
}

TEST_F(Drops, SourcesThatFindTheDeepestAwareWindowAreServedToo) {
    // Without the proxy the editor's window is both addressed and sent to. The point differs from
    // the default (200, 200), so a fixed position could not pass.
    const auto result = drop("file://" + plain.string() + "\r\n", {120, 240}, false);
    EXPECT_TRUE(result.success);
    ASSERT_EQ(editor.drops.size(), 1u);
    EXPECT_EQ(editor.drops[0].where, (gui::CPoint{120, 240}));
}

TEST_F(Drops, CloseRemovesTheProxyFromTheHostWindow) {
    xcb_connection_t* c = editor.host()->connection();
    auto proxyOnHost = [&] {
        // The 9 is the length of "XdndProxy", as the request takes a counted string.
        auto* atomReply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 9, "XdndProxy"), nullptr);
        auto* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, editor.host()->id(), atomReply->atom, XCB_ATOM_ANY, 0, 1), nullptr);
        const bool present = reply && xcb_get_property_value_length(reply) == 4;
        std::free(reply);
        std::free(atomReply);
        return present;
    };
    // Checked while open as well, otherwise the check after close would pass even if no proxy had
    // ever been set.
    EXPECT_TRUE(proxyOnHost());
    editor.close();
    EXPECT_FALSE(proxyOnHost());
}

}  // namespace
